// The simulated devices: one Indoor Bike Data packet from the trainer to a
// subscriber, and a virtual hour of the simulation set-up's devices.

#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedCore.h"
#include "ble/sim/SimulatedGovee.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/blecodec/FTMS.h"
#include "runtime/ManualClock.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace taldo;
using namespace taldo::ble;
using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;

namespace {

// The static application is built on the first call and later calls do nothing. argc, name and
// argv are static as well because QCoreApplication keeps referring to them for as long as it
// lives.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_SimBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Shared by both benchmarks, so they measure a trainer with the same set-up. Callers declare the
// clock before the trainer, and so it is destroyed after it.
std::shared_ptr<SimulatedTrainer> makeTrainer(runtime::Clock &clock)
{
    return std::make_shared<SimulatedTrainer>(clock, "Trainer",
                                              core::blecodec::MachineFeature{{"power", "cadence"}, {"power"}},
                                              core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
}

// Connects and subscribes as a driver does.
runtime::Channel<Notification> subscribe(PeripheralLink &link, const BLEUUID &service,
                                         const BLEUUID &characteristic)
{
    // Each step is waited for before the next one starts. The channel that comes back is the
    // subscriber's end of the stream.
    runtime::syncWait(link.connect({}));
    runtime::syncWait(link.discoverServices({service}, {}));
    runtime::syncWait(link.characteristics(service, {}));
    return runtime::syncWait(link.notifications(service, characteristic, {}));
}

// Counts elements until next() gives an empty one. The channel is taken by value so that the
// coroutine owns it across its suspensions; count is a bare pointer, so the number it points to
// must outlive the coroutine.
template <typename T> QCoro::Task<void> consume(runtime::Channel<T> channel, std::int64_t *count)
{
    while (auto element = co_await channel.next())
        ++*count;
}

void BM_IndoorBikeDataToSubscriber(benchmark::State &state)
{
    ensureApplication();
    runtime::RealClock clock;
    auto trainer = makeTrainer(clock);
    // Connecting and subscribing happen before the loop, so their cost is not timed.
    auto stream = subscribe(*trainer, BLEService::ftms(), BLECharacteristic::indoorBikeData());
    const int batch = 1024;
    for (auto _ : state) {
        // One syncWait covers the whole batch, which spreads the cost of entering and leaving it
        // over 1024 packets. It also keeps the temporary lambda, and so its captures, alive until
        // the coroutine has finished.
        runtime::syncWait([&]() -> QCoro::Task<void> {
            for (int i = 0; i < batch; ++i) {
                trainer->emitReading(250, 90, 32, 140);
                // Each notification is taken before the next reading is emitted, so no backlog
                // builds up in the stream.
                benchmark::DoNotOptimize(co_await stream.next());
            }
        }());
    }
    // Items are packets: 10 iterations count as 10,240.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_IndoorBikeDataToSubscriber);

// The seven devices of the simulation set-up, each with one subscriber, and
// one control-point command a second answered after 250 ms.
void BM_VirtualHourOfSevenDevices(benchmark::State &state)
{
    ensureApplication();
    std::int64_t received = 0;
    for (auto _ : state) {
        // Every iteration gets its own clock and devices, so none starts with state left by the
        // one before.
        runtime::ManualClock clock;
        auto central = std::make_shared<SimulatedCentral>(clock);
        auto trainer = makeTrainer(clock);
        auto hr1 = std::make_shared<SimulatedHeartRate>(clock, "HR 1");
        auto hr2 = std::make_shared<SimulatedHeartRate>(clock, "HR 2");
        auto pm1 = std::make_shared<SimulatedPowerMeter>(clock, "PM 1", "Maker", "P1");
        auto pm2 = std::make_shared<SimulatedPowerMeter>(clock, "PM 2", "Maker", "P2");
        auto body = std::make_shared<SimulatedCore>(clock, "CORE");
        auto govee = std::make_shared<SimulatedGovee>(clock, "GVH5075");
        for (const std::shared_ptr<SimulatedPeripheral> &device :
             std::vector<std::shared_ptr<SimulatedPeripheral>>{trainer, hr1, hr2, pm1, pm2, body, govee})
            central->add(device);
        // Shorter than the one-second step of the loop, so a response falls due before the next
        // command is written.
        trainer->setResponseDelay(250ms);

        // Declared before the consumers, which write to it through a pointer, so it is destroyed
        // after them.
        std::int64_t count = 0;
        std::vector<QCoro::Task<void>> consumers;
        consumers.push_back(
            consume(subscribe(*trainer, BLEService::ftms(), BLECharacteristic::indoorBikeData()), &count));
        // The second subscription on the same trainer goes through the whole connect sequence
        // again, on a link that is already connected.
        consumers.push_back(
            consume(subscribe(*trainer, BLEService::ftms(), BLECharacteristic::controlPoint()), &count));
        const auto &hrm = BLECharacteristic::heartRateMeasurement();
        consumers.push_back(consume(subscribe(*hr1, BLEService::heartRate(), hrm), &count));
        consumers.push_back(consume(subscribe(*hr2, BLEService::heartRate(), hrm), &count));
        const auto &cpm = BLECharacteristic::cyclingPowerMeasurement();
        consumers.push_back(consume(subscribe(*pm1, BLEService::cyclingPower(), cpm), &count));
        consumers.push_back(consume(subscribe(*pm2, BLEService::cyclingPower(), cpm), &count));
        consumers.push_back(
            consume(subscribe(*body, BLEService::coreTemperature(), BLECharacteristic::coreBodyTemperature()),
                    &count));
        // This device is followed through the central's advertisements, filtered by its id, and
        // not through a connection.
        consumers.push_back(
            consume(central->advertisements(ScanFilter{std::nullopt, std::set{govee->id()}}), &count));
        // Waited for while the virtual clock stands still, so the write has to complete without
        // the delayed response.
        runtime::syncWait(
            trainer->write(BLEService::ftms(), BLECharacteristic::controlPoint(), {0x00}, true));

        for (int second = 0; second < 3600; ++second) {
            // Takes away the commands gathered since the last step, so the list does not grow over
            // the hour.
            for (const auto &command : trainer->takeReceivedCommands())
                benchmark::DoNotOptimize(command);
            // The target runs from 150 to 249 and starts again every 100 seconds: second 99 gives
            // 249, second 100 gives 150.
            auto write = trainer->write(
                BLEService::ftms(), BLECharacteristic::controlPoint(),
                core::blecodec::FTMS::encode(core::blecodec::FTMSCommand::setTargetPower(150 + second % 100)),
                true);
            benchmark::DoNotOptimize(write.isReady());
            trainer->emitReading(150, 90, 32, std::nullopt);
            // One more crank revolution per step, with the event time 683 further on. At 1024
            // units a second that is about 0.667 s a turn, or 90 rpm. The cast lets the time wrap
            // at 16 bits: step 96 gives 65,568, stored as 32.
            const auto crank = static_cast<std::uint16_t>(second + 1);
            pm1->emitReading(144, crank, static_cast<std::uint16_t>(683 * (second + 1)));
            pm2->emitReading(141, crank, static_cast<std::uint16_t>(683 * (second + 1)));
            hr1->emitReading(140);
            hr2->emitReading(135);
            body->emitReading(37.8, 34.2, 2.1);
            govee->emitReading(21.3, 44, 88);
            // Time moves only here, after all devices have emitted, so the readings of one step
            // share the same virtual moment.
            clock.advance(1s);
        }
        received += count;

        // The devices are released while the clock and count still exist. runPending then runs
        // what this left queued, so that no consumer is left to touch count after the iteration's
        // scope ends.
        central.reset();
        trainer.reset();
        hr1.reset();
        hr2.reset();
        pm1.reset();
        pm2.reset();
        body.reset();
        govee.reset();
        runtime::runPending();
    }
    // received adds up all iterations, so the division gives the packets of one virtual hour.
    state.counters["packets per hour"] =
        benchmark::Counter(static_cast<double>(received) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_VirtualHourOfSevenDevices)->Unit(benchmark::kMillisecond);

} // namespace
