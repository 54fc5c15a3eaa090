// The device manager: its events fanned out to four subscribers, the
// reconnection of six remembered devices, and four virtual hours of signal
// and battery polling of six connected devices.

#include "ble/DeviceManager.h"
#include "ble/sim/SimulatedCadenceSensor.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedCore.h"
#include "ble/sim/SimulatedGovee.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace taldo;
using namespace taldo::ble;
using namespace std::chrono_literals;

namespace {

// Three benchmarks set up a room of simulated devices on a manually driven clock, put a device
// manager on its central and time one kind of work. The setup runs before the timed loop, apart
// from the reconnection benchmark, which needs a new manager in each iteration. Everything runs on
// the calling thread: syncWait carries a task to its end and runPending lets detached ones go on.
// Teardown has an order of its own: consumers stop first, then the slots are removed, then the
// manager goes, while the room still stands.
void ensureApplication()
{
    static int argc = 1;
    // QCoreApplication keeps referring to argc and argv, so they must outlive it; static storage
    // gives them that.
    static char name[] = "bench_DeviceManagerBench";
    static char *argv[] = {name, nullptr};
    // Built on the first call and kept, so calling this function again costs nothing. That matters
    // because a benchmark function is run several times while the library looks for an iteration
    // count.
    static QCoreApplication app(argc, argv);
}

// Six simulated devices on one central, and what a run before remembered of them.
struct Room {
    // Declared first because the central is built from it; members are destroyed in reverse order,
    // so the clock is also the last to go.
    runtime::ManualClock clock;
    std::shared_ptr<SimulatedCentral> central = std::make_shared<SimulatedCentral>(clock);
    // The order of the add calls is the index here: devices[1] is the strap, and the event
    // benchmark casts it to that type without a check.
    std::vector<std::shared_ptr<SimulatedPeripheral>> devices;
    std::vector<RememberedDevice> remembered;

    // Creates one device, registers it with the central and notes it in both lists, so devices[i]
    // and remembered[i] always speak of the same device.
    template <typename Device, typename... Args>
    std::shared_ptr<Device> add(SensorSlot slot, Transport transport, Args &&...args)
    {
        auto device = std::make_shared<Device>(clock, std::forward<Args>(args)...);
        device->setBattery(80);
        central->add(device);
        devices.push_back(device);
        remembered.push_back({device->id(), device->name(), slot, clock.wall(), std::nullopt, transport, std::nullopt});
        return device;
    }

    // Five connectable devices and a room thermometer, or six connectable ones.
    explicit Room(bool withThermometer)
    {
        // Both variants add the first five in the same order; the flag changes the sixth alone.
        // The second strap takes heart-rate slot 2 because the first already holds the plain one.
        add<SimulatedTrainer>(SensorSlot::trainer, Transport::gatt, "Trainer",
                              core::blecodec::MachineFeature{{"power", "cadence"}, {"power", "resistance"}},
                              core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
        add<SimulatedHeartRate>(SensorSlot::heart_rate, Transport::gatt, "Strap");
        add<SimulatedPowerMeter>(SensorSlot::power, Transport::gatt, "Meter");
        add<SimulatedCadenceSensor>(SensorSlot::cadence, Transport::gatt, "Cadence");
        add<SimulatedCore>(SensorSlot::core_temp, Transport::gatt, "CORE");
        if (withThermometer)
            add<SimulatedGovee>(SensorSlot::room_temp, Transport::broadcast, "GVH5075_1A2B");
        else
            add<SimulatedHeartRate>(SensorSlot(SensorKind::heart_rate, 2), Transport::gatt, "Second strap");
    }

    // Waits for each slot to be removed before the manager is destroyed, then lets what is still
    // queued run while the clock and the central exist. The caller's pointer is null afterwards.
    static void release(std::unique_ptr<DeviceManager> &manager)
    {
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        manager.reset();
        runtime::runPending();
    }
};

// A reading of a connected strap reaches the manager's own stream and three
// subscribers, each read by a consumer of its own on the same thread.
void BM_EventsToFourSubscribers(benchmark::State &state)
{
    ensureApplication();
    Room room(true);
    auto manager = std::make_unique<DeviceManager>(room.central, DeviceManager::Timing{}, room.clock);
    // One device is assigned, so the readings counted below come from a single source.
    runtime::syncWait(manager->assign(room.devices[1]->id(), SensorSlot::heart_rate));
    std::vector<runtime::Channel<DeviceEvent>> subscribers;
    // The manager's own stream is moved out and joins the three subscriptions, which makes the
    // four streams of the delivered ratio.
    subscribers.push_back(std::move(manager->events()));
    for (int i = 0; i < 3; ++i)
        subscribers.push_back(manager->subscribe());
    std::stop_source stop;
    std::int64_t received = 0;
    // The consumers hold references to the elements of this vector, so it must neither grow nor be
    // cleared while they run.
    for (auto &stream : subscribers)
        runtime::detach(
            [&stream, &received, token = stop.get_token()]() -> QCoro::Task<void> {
                // Cancellation is the normal way out: the stop request makes next throw, and
                // catching it here ends the consumer quietly.
                try {
                    while (auto event = co_await stream.next(token))
                        ++received;
                } catch (const runtime::CancelledError &) {
                }
            },
            "bench consumer");
    auto &strap = static_cast<SimulatedHeartRate &>(*room.devices[1]);
    std::int64_t events = 0;
    for (auto _ : state) {
        // All 200 readings go out before the consumers get their turn, so they work through a
        // batch. The values run from 120 to 159 five times over.
        for (int i = 0; i < 200; ++i)
            strap.emitReading(120 + i % 40);
        runtime::runPending();
        events += 200;
    }
    state.SetItemsProcessed(events);
    // 1.0 means one event per reading on all four streams: 1,000 iterations make 200,000 readings
    // and 800,000 expected receipts. Lost events pull the ratio down, events of other kinds push
    // it up.
    state.counters["delivered"] = static_cast<double>(received) / static_cast<double>(4 * events);
    // The consumers must leave their streams before clear destroys them, hence the stop request
    // and one more turn of the loop first.
    stop.request_stop();
    runtime::runPending();
    subscribers.clear();
    Room::release(manager);
}
BENCHMARK(BM_EventsToFourSubscribers);

void BM_ReconnectSixRememberedDevices(benchmark::State &state)
{
    ensureApplication();
    Room room(true);
    for (auto _ : state) {
        // Building the manager is part of the measured time; checking and releasing it are not.
        auto manager = std::make_unique<DeviceManager>(room.central, DeviceManager::Timing{}, room.clock);
        runtime::syncWait(manager->reconnectRemembered(room.remembered));
        state.PauseTiming();
        // Assigned slots are counted, not connections, because the thermometer in this room
        // broadcasts and is not connected to.
        if (manager->assigned().size() != 6)
            state.SkipWithError("not every device was assigned");
        Room::release(manager);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReconnectSixRememberedDevices)->Unit(benchmark::kMillisecond);

// Every 2 s a signal-strength read of each device, every 300 s a battery read.
void BM_FourVirtualHoursOfPollingSixDevices(benchmark::State &state)
{
    ensureApplication();
    Room room(false);
    auto manager = std::make_unique<DeviceManager>(room.central, DeviceManager::Timing{}, room.clock);
    runtime::syncWait(manager->reconnectRemembered(room.remembered));
    // This room has six connectable devices, so all of them must be connected. An error reported
    // before the loop makes the library skip its body, and the release below still runs.
    if (manager->connected().size() != 6)
        state.SkipWithError("not every device connected");
    // 240 steps of 60 s make four hours per iteration. At the rates given above that is 7,200
    // signal reads and 48 battery reads for one device. The clock is not set back, so the next
    // iteration goes on from there.
    for (auto _ : state)
        for (int minute = 0; minute < 240; ++minute)
            room.clock.advance(60s);
    Room::release(manager);
}
BENCHMARK(BM_FourVirtualHoursOfPollingSixDevices)->Unit(benchmark::kMillisecond);

} // namespace
