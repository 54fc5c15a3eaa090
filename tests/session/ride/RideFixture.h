#pragma once

// One ride session in virtual time on the test's thread: a real database and
// journal in a temporary folder, the real device manager over the simulated
// central, device events the test makes up, and the session's ManualClock,
// whose fire() runs one tick.

#include "ble/DeviceManager.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/structure/Thresholds.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "runtime/Executor.h"
#include "runtime/Tasks.h"
#include "session/ManualClock.h"
#include "session/SessionCore.h"
#include "store/JournalReader.h"
#include "store/Paths.h"

#include "store/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace taldo::session::testing {

using namespace std::chrono_literals;
using ble::DeviceEvent;
using ble::DeviceStatus;
using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using ble::TrainerCommand;
using store::RideState;

// A whole wall second: the first tick after it falls on the next one.
inline constexpr std::int64_t wall0 = 1'700'000'000'000;

// A program in the workout text language, for an athlete with an FTP of 250 W.
inline core::TrainerProgram programOf(std::string_view text, std::optional<std::string> protocol = std::nullopt)
{
    return core::TimelineCompiler::compile(core::WorkoutText::parse(text), core::Thresholds{.ftp_w = 250},
                                           core::LiveRules{}, "Prueba", "library", "2024-01-01", protocol);
}

template <class Event>
std::vector<Event> only(const std::vector<store::JournalEvent> &events)
{
    std::vector<Event> out;
    for (const auto &e : events)
        if (const auto *event = std::get_if<Event>(&e))
            out.push_back(*event);
    return out;
}

inline std::vector<std::string> commandTexts(const std::vector<store::JournalEvent> &events)
{
    std::vector<std::string> out;
    for (const auto &c : only<store::journal::Command>(events))
        out.push_back(c._0);
    return out;
}

inline std::vector<std::pair<RideState, RideState>> transitions(const std::vector<store::JournalEvent> &events)
{
    std::vector<std::pair<RideState, RideState>> out;
    for (const auto &t : only<store::journal::Transition>(events))
        out.emplace_back(t.from, t.to);
    return out;
}

struct RideFixture {
    store::testing::TempDir dir;
    store::Database db{dir / "taldo-trainer.sqlite"};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(wall0);
    std::shared_ptr<ble::SimulatedCentral> central = std::make_shared<ble::SimulatedCentral>(clock->system());
    std::unique_ptr<ble::DeviceManager> manager =
        std::make_unique<ble::DeviceManager>(central, ble::DeviceManager::Timing{}, clock->system());
    // Device events made up by the test, read by the session instead of the manager's.
    runtime::Sender<DeviceEvent> devices;
    std::shared_ptr<SessionCore> core;

    RideFixture() = default;
    RideFixture(const RideFixture &) = delete;
    std::vector<std::shared_ptr<ble::SimulatedPeripheral>> peripherals;

    ~RideFixture()
    {
        release();
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        settle();
        manager.reset();
        peripherals.clear();
        central.reset();
        settle();
    }

    // A new device manager with these timings (before any assignment).
    void useTiming(const ble::DeviceManager::Timing &timing)
    {
        manager = std::make_unique<ble::DeviceManager>(central, timing, clock->system());
    }
    template <class Device, class... Args>
    std::shared_ptr<Device> add(Args &&...args)
    {
        auto device = std::make_shared<Device>(clock->system(), std::forward<Args>(args)...);
        central->add(device);
        peripherals.push_back(device);
        return device;
    }
    // A trainer taking power, resistance and simulation targets.
    std::shared_ptr<ble::SimulatedTrainer> addTrainer(std::string name = "Rodillo")
    {
        return add<ble::SimulatedTrainer>(
            std::move(name),
            core::blecodec::MachineFeature{{"power", "cadence"}, {"power", "resistance", "simulation", "spin_down"}},
            core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    }
    void assign(const std::shared_ptr<ble::SimulatedPeripheral> &device, SensorSlot slot)
    {
        runtime::syncWait(manager->assign(device->id(), slot));
    }
    // The commands the trainer took, as the journal writes them (control requests left out).
    static std::vector<std::string> received(const ble::SimulatedTrainer &trainer)
    {
        std::vector<std::string> out;
        for (const auto &c : trainer.receivedCommands()) {
            using F = core::blecodec::FTMSCommand;
            if (const auto *power = c.as<F::SetTargetPower>())
                out.push_back("setPower(" + std::to_string(power->watts) + ")");
            else if (c.is<F::Stop>())
                out.push_back("stop");
        }
        return out;
    }

    SessionCore::Options options(core::TrainerProgram program)
    {
        auto [sender, channel] = runtime::Channel<DeviceEvent>::make();
        devices = std::move(sender);
        return {.program = std::move(program),
                .devices = manager.get(),
                .store = db,
                .athleteId = "ath-1",
                .clock = clock,
                .ridesDirectory = dir / "rides",
                .events = std::move(channel)};
    }
    void open(SessionCore::Options o)
    {
        auto task = SessionCore::create(std::move(o));
        core = runtime::syncWait(std::move(task));
    }
    void open(std::string_view text = "1' 200w\n1' 100w") { open(options(programOf(text))); }
    // Options whose session reads the device manager's own events.
    SessionCore::Options managed(core::TrainerProgram program)
    {
        auto o = options(std::move(program));
        o.events.reset();
        return o;
    }

    // Lets everything queued on this thread run.
    static void settle() { runtime::runPending(); }
    // Time moves by `by` and the clock's handlers run once: one tick.
    void tick(runtime::Duration by = 1s)
    {
        clock->advance(by);
        clock->fire();
        settle();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }
    runtime::MonotonicTime now() const { return clock->system().now(); }

    void send(DeviceEvent event)
    {
        devices.send(std::move(event));
        settle();
    }
    void status(SensorSlot slot, DeviceStatus status, std::optional<std::string> detail = std::nullopt)
    {
        send(DeviceEvent::status(slot, status, std::move(detail)));
    }
    void value(SensorSlot slot, SensorField field, double value, runtime::Duration age = {})
    {
        send(DeviceEvent::telemetry(slot, field, value, now() - age));
    }

    Snapshot snapshot() const { return *core->currentSnapshot(); }
    std::filesystem::path journalPath() const { return store::Paths::journal(core->rideId(), dir / "rides"); }
    // Waits until the queues have drained and what the worker reported has reached the session.
    void drained()
    {
        runtime::syncWait(core->flush());
        settle();
    }
    // Everything journaled so far, once the queues have drained.
    std::vector<store::JournalEvent> journal()
    {
        drained();
        return store::JournalReader::read(journalPath()).events;
    }
    std::vector<std::string> commands() { return commandTexts(journal()); }
    // The ride's row, once the queues have drained.
    std::optional<store::RideRecord> stored()
    {
        runtime::syncWait(core->flush());
        return runtime::syncWait(store::RideRepository(db).get(core->rideId()));
    }

    // Lets the session go and waits until its tasks have written and sent what was queued.
    void release()
    {
        if (!core)
            return;
        const auto down = core->windDown();
        core.reset();
        runtime::syncWait(down.wait());
        settle();
    }
};

} // namespace taldo::session::testing
