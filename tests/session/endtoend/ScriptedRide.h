#pragma once

// A whole ride in virtual time, as the application runs one: the session on
// a RealClock over the runtime's ManualClock, the real device manager with a
// simulated trainer, power meter and heart-rate strap, and a rider who holds
// the trainer's last target (the meter reads 8 W less) with a heart rate
// climbing from 120 to 150 bpm. A 3-minute workout at an FTP of 250 W.

#include "ble/DeviceManager.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/structure/Thresholds.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "session/RealClock.h"
#include "session/SessionCore.h"
#include "store/JournalReader.h"
#include "store/Paths.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace taldo::session::testing {

using namespace std::chrono_literals;

inline const std::string workout = "60s 150w\n30s rampa 150-250w\n60s 250w\n30s 120w";

struct ScriptedRide {
    std::filesystem::path folder;
    store::Database db{folder / "taldo-trainer.sqlite"};
    // On a whole second, so that the ride's ticks fall on its whole seconds.
    runtime::ManualClock system;
    std::shared_ptr<RealClock> clock = std::make_shared<RealClock>(system);
    std::shared_ptr<ble::SimulatedCentral> central = std::make_shared<ble::SimulatedCentral>(system);
    std::unique_ptr<ble::DeviceManager> manager =
        std::make_unique<ble::DeviceManager>(central, ble::DeviceManager::Timing{}, system);
    std::shared_ptr<ble::SimulatedTrainer> trainer = std::make_shared<ble::SimulatedTrainer>(
        system, "Rodillo",
        core::blecodec::MachineFeature{{"power", "cadence"}, {"power", "resistance", "simulation", "spin_down"}},
        core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    std::shared_ptr<ble::SimulatedPowerMeter> meter = std::make_shared<ble::SimulatedPowerMeter>(system, "Pedales", "Acme", "P1");
    std::shared_ptr<ble::SimulatedHeartRate> strap = std::make_shared<ble::SimulatedHeartRate>(system, "Banda");
    std::shared_ptr<SessionCore> core;
    // Seconds since the session was created.
    int second = 0;

    explicit ScriptedRide(std::filesystem::path in, core::Instant wall = runtime::ManualClock::kDefaultWall)
        : folder(std::move(in)), system(wall)
    {
        for (const auto &device : std::vector<std::shared_ptr<ble::SimulatedPeripheral>>{trainer, meter, strap})
            central->add(device);
        runtime::syncWait(manager->assign(trainer->id(), ble::SensorSlot::trainer));
        runtime::syncWait(manager->assign(meter->id(), ble::SensorSlot::power));
        runtime::syncWait(manager->assign(strap->id(), ble::SensorSlot::heart_rate));
    }
    ScriptedRide(const ScriptedRide &) = delete;
    ~ScriptedRide()
    {
        release();
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        runtime::runPending();
        manager.reset();
        runtime::runPending();
    }

    std::filesystem::path rides() const { return folder / "rides"; }

    void open(std::optional<store::RecoveredRide> restore = std::nullopt)
    {
        SessionCore::Options o{
            .program = core::TimelineCompiler::compile(core::WorkoutText::parse(workout),
                                                       core::Thresholds{.ftp_w = 250}, core::LiveRules{},
                                                       "Tres minutos", "library", "2024-01-01"),
            .devices = manager.get(),
            .store = db,
            .athleteId = "ath-1",
            .clock = clock,
            .pausePolicy = PausePolicy::safePower(50),
            .dropPolicy = DropPolicy::autopause,
            .restore = std::move(restore),
            .ridesDirectory = rides(),
        };
        auto task = SessionCore::create(std::move(o));
        core = runtime::syncWait(std::move(task));
    }

    // The power the trainer holds: its last target.
    std::int64_t held() const
    {
        const auto commands = trainer->receivedCommands();
        for (auto it = commands.rbegin(); it != commands.rend(); ++it)
            if (const auto *power = it->as<core::blecodec::FTMSCommand::SetTargetPower>())
                return power->watts;
        return 100;
    }

    // One second: the rider's data half-way through it, the tick on the next
    // whole second, then every queue drained.
    void ride()
    {
        system.advance(500ms);
        const double elapsed = second + 0.5;
        const auto power = held();
        if (trainer->isConnected())
            trainer->emitReading(power, 90, 30, std::nullopt);
        meter->emitReading(power - 8, static_cast<std::uint16_t>(elapsed * 1.5),
                           static_cast<std::uint16_t>(elapsed * 1024));
        strap->emitReading(120 + 30 * second / 180);
        runtime::runPending();
        system.advance(500ms);
        ++second;
        runtime::syncWait(core->flush());
    }

    runtime::MonotonicTime now() const { return system.now(); }

    // What the athlete and the world do at this second of the scripted ride.
    void act()
    {
        switch (second) {
        case 5:
            core->start(now());
            break;
        case 20:
            core->setPowerMatch(true, now());
            break;
        case 70:
            core->bumpIntensity(+1, now());
            break;
        case 100:
            central->drop(trainer->id(), 6s);
            break;
        case 130:
            core->skip(now());
            break;
        }
    }

    SessionCore::Finished finish()
    {
        auto task = core->finish();
        auto done = runtime::syncWait(std::move(task));
        runtime::syncWait(core->flush());
        return done;
    }

    void release()
    {
        if (!core)
            return;
        const auto down = core->windDown();
        core.reset();
        runtime::syncWait(down.wait());
        runtime::runPending();
    }

    std::filesystem::path journalPath() const { return store::Paths::journal(core->rideId(), rides()); }
};

// The seconds the crashed ride has recorded when it is killed.
inline constexpr std::size_t crashedSamples = 23;
// The option that makes the test program the ride that crashes, in the folder that follows it.
inline constexpr std::string_view crashRideOption = "--crash-ride";
// Rides the script in `folder` until `crashedSamples` seconds are flushed, then kills its own process.
[[noreturn]] void rideUntilKilled(const std::filesystem::path &folder);

} // namespace taldo::session::testing
