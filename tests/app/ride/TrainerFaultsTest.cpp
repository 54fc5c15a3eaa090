// A trainer that fails as real ones do, across a step from 150 W to 250 W:
// the real device manager and ride session over a simulated trainer, in
// virtual time, second by second. Each case checks what the trainer
// receives, the trainer line and warning dot the cockpit's target tile
// draws, the spiral protection, and the saved ride.
//
// The rider holds whatever target the trainer itself holds; a trainer that
// holds none of ours (control taken by another app, or refused) leaves the
// rider at 100 W, below what the spiral protection allows at 150 W.

#include "app/screens/cockpit/TargetTile.h"
#include "ble/DeviceManager.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/fit/FitSdk.h"
#include "core/structure/Thresholds.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "session/RealClock.h"
#include "session/SessionCore.h"
#include "store/JournalReader.h"
#include "store/Paths.h"
#include "store/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using core::blecodec::FTMSCommand;

// Ride seconds (since the session was made): the ride starts at 2, its
// first step of 40 s ends at 42, the fault lasts from 38 to 54 and the ride
// is finished at 78.
constexpr int startAt = 2;
constexpr int stepAt = 42;
constexpr int faultFrom = 38;
constexpr int faultTo = 54;
constexpr int finishAt = 78;
constexpr std::int64_t freePower = 100;

// What one second of the ride showed and did.
struct Second {
    int second = 0;
    std::string line;  // the target tile's trainer line
    bool dot = false;  // its warning dot
    std::optional<std::int64_t> holds;  // the trainer's own target
    std::vector<FTMSCommand> received;  // what reached the trainer during it
    bool spiral = false;
};

std::string describe(const FTMSCommand &command)
{
    if (const auto *power = command.as<FTMSCommand::SetTargetPower>())
        return "power " + std::to_string(power->watts);
    if (command.is<FTMSCommand::RequestControl>())
        return "request";
    if (command.is<FTMSCommand::Start>())
        return "start";
    return "other";
}

std::string describe(const Second &s)
{
    std::ostringstream out;
    out << s.second << ": \"" << s.line << "\"" << (s.dot ? " dot" : "") << ", holds "
        << (s.holds ? std::to_string(*s.holds) : std::string("none")) << ", got [";
    for (const auto &command : s.received)
        out << describe(command) << ' ';
    out << "]" << (s.spiral ? " spiral" : "");
    return out.str();
}

struct FaultRide {
    store::testing::TempDir dir;
    store::Database db{dir.path() / "taldo-trainer.sqlite"};
    runtime::ManualClock system;
    std::shared_ptr<session::RealClock> clock = std::make_shared<session::RealClock>(system);
    std::shared_ptr<ble::SimulatedCentral> central = std::make_shared<ble::SimulatedCentral>(system);
    std::unique_ptr<ble::DeviceManager> manager =
        std::make_unique<ble::DeviceManager>(central, ble::DeviceManager::Timing{}, system);
    std::shared_ptr<ble::SimulatedTrainer> trainer = std::make_shared<ble::SimulatedTrainer>(
        system, "Rodillo",
        core::blecodec::MachineFeature{{"power", "cadence"}, {"power", "resistance", "simulation"}},
        core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    std::shared_ptr<session::SessionCore> core;
    int second = 0;

    FaultRide()
    {
        central->add(trainer);
        runtime::syncWait(manager->assign(trainer->id(), ble::SensorSlot::trainer));
        session::SessionCore::Options o{
            .program = core::TimelineCompiler::compile(core::WorkoutText::parse("40s 150w\n40s 250w"),
                                                       core::Thresholds{.ftp_w = 250}, core::LiveRules{},
                                                       "Escalón", "library", "2024-01-01"),
            .devices = manager.get(),
            .store = db,
            .athleteId = "ath-1",
            .clock = clock,
            .pausePolicy = session::PausePolicy::safePower(50),
            .dropPolicy = session::DropPolicy::keepTimeline,
            .ridesDirectory = dir.path() / "rides",
        };
        auto task = session::SessionCore::create(std::move(o));
        core = runtime::syncWait(std::move(task));
    }
    FaultRide(const FaultRide &) = delete;
    ~FaultRide()
    {
        if (core) {
            const auto down = core->windDown();
            core.reset();
            runtime::syncWait(down.wait());
            runtime::runPending();
        }
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        runtime::runPending();
        manager.reset();
        runtime::runPending();
    }

    // One second: the trainer's data half-way through it, the tick on the
    // next whole second, then what it showed. The session's command queue
    // is not waited for: a trainer that answers nothing holds it for its
    // time-outs, which only pass as the ride goes on.
    Second ride()
    {
        system.advance(500ms);
        if (trainer->isConnected())
            trainer->emitReading(trainer->targetPower().value_or(freePower), 90, 30, std::nullopt);
        runtime::runPending();
        system.advance(500ms);
        ++second;
        runtime::runPending();
        const auto snapshot = *core->currentSnapshot();
        const auto tile = TargetTile::make(snapshot, 40, design::CockpitText{24, 14, 12, 14, 10},
                                           design::ColorScheme::dark);
        return Second{second,
                      tile.trainerLine.line().toStdString(),
                      tile.mismatchDot,
                      trainer->targetPower(),
                      trainer->takeReceivedCommands(),
                      snapshot.player.spiral};
    }
};

struct Fault {
    const char *name;
    std::function<void(FaultRide &)> begin;
    std::function<void(FaultRide &)> end;
    // While it lasts the trainer holds nothing of ours, rather than its last target.
    bool holdsNothing;
    // The app's commands reach the trainer meanwhile.
    bool reachable;
};

void PrintTo(const Fault &fault, std::ostream *out) { *out << fault.name; }

const Fault faults[] = {
    {"ControlWithdrawn", [](FaultRide &r) { r.trainer->withdrawControl(); },
     [](FaultRide &r) { r.trainer->giveBackControl(); }, true, true},
    {"ControlRefusedAfterADrop",
     [](FaultRide &r) {
         r.trainer->setRefuseControl(true);
         r.central->drop(r.trainer->id(), 3s);
     },
     [](FaultRide &r) { r.trainer->setRefuseControl(false); }, true, true},
    {"WriteErrors", [](FaultRide &r) { r.trainer->setFailWrites(true); },
     [](FaultRide &r) { r.trainer->setFailWrites(false); }, false, false},
    {"TargetPowerFails", [](FaultRide &r) { r.trainer->setFailTargetPower(true); },
     [](FaultRide &r) { r.trainer->setFailTargetPower(false); }, false, true},
    {"NoAnswers", [](FaultRide &r) { r.trainer->setSilent(true); }, [](FaultRide &r) { r.trainer->setSilent(false); },
     false, true},
};

class TrainerFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(TrainerFaults, TheTrainerLineTellsTheTruthAndTheStepReachesTheTrainer)
{
    const Fault &fault = GetParam();
    FaultRide r;
    std::vector<Second> seconds;
    while (r.second < finishAt) {
        if (r.second == startAt)
            r.core->start(r.system.now());
        if (r.second == faultFrom)
            fault.begin(r);
        if (r.second == faultTo)
            fault.end(r);
        seconds.push_back(r.ride());
    }
    std::string table;
    for (const auto &s : seconds)
        table += describe(s) + "\n";
    SCOPED_TRACE(table);

    for (const auto &s : seconds) {
        const std::string at = "second " + std::to_string(s.second);
        EXPECT_FALSE(s.spiral) << at << ": the spiral protection blamed the athlete for the trainer";
        EXPECT_LE(s.received.size(), 3u) << at << ": commands sent at an unbounded pace";
        if (s.second >= 10 && s.second < faultFrom) {
            EXPECT_EQ(s.line, "Revavez: ERG 150 W") << at;
            EXPECT_FALSE(s.dot) << at;
            EXPECT_EQ(s.holds, 150) << at;
        }
        if (s.second >= faultFrom + 2 && s.second < faultTo) {
            if (fault.holdsNothing) {
                EXPECT_EQ(s.line, "Revavez: sin control") << at;
                EXPECT_TRUE(s.dot) << at << ": the app is trying";
            } else if (s.second >= stepAt + 2) {
                EXPECT_EQ(s.line, "Revavez: ERG 150 W") << at << ": only what the trainer confirmed";
                EXPECT_TRUE(s.dot) << at << ": the step's target is not confirmed";
            }
        }
        // Back in order: the step's target reaches the trainer and is shown in force.
        if (s.second >= faultTo + 8) {
            EXPECT_EQ(s.holds, 250) << at;
            EXPECT_EQ(s.line, "Revavez: ERG 250 W") << at;
            EXPECT_FALSE(s.dot) << at;
        }
    }

    // While the trainer can be reached the app keeps trying, in every 5 s.
    for (int from = stepAt + 2; fault.reachable && from + 5 <= faultTo; ++from) {
        const bool sent = std::any_of(seconds.begin(), seconds.end(), [&](const Second &s) {
            return s.second > from && s.second <= from + 5 && !s.received.empty();
        });
        EXPECT_TRUE(sent) << "nothing sent in seconds " << from + 1 << " to " << from + 5;
    }

    // The ride as saved: every second in the FIT file, which the SDK reads
    // clean; the step's target journaled; no spiral notice.
    const auto rideId = r.core->rideId();
    auto finishing = r.core->finish();
    const auto done = runtime::syncWait(std::move(finishing));
    runtime::syncWait(r.core->flush());
    const auto samples = static_cast<std::int64_t>(r.core->player().samples().size());
    EXPECT_GE(samples, finishAt - startAt - 2);
    EXPECT_EQ(done.record.sampleCount, samples);
    const auto fit = core::testing::sdkRead(done.fit);
    ASSERT_FALSE(fit.is_null());
    EXPECT_TRUE(fit["integrity"]);
    EXPECT_EQ(fit["messages"]["recordMesgs"].size(), static_cast<std::size_t>(samples));
    const auto journal = store::JournalReader::read(store::Paths::journal(rideId, r.dir.path() / "rides"));
    bool stepJournaled = false;
    for (const auto &event : journal.events) {
        if (const auto *notice = std::get_if<store::journal::Notice>(&event)) {
            EXPECT_NE(notice->_0, "spiral_on");
        }
        if (const auto *command = std::get_if<store::journal::Command>(&event))
            stepJournaled = stepJournaled || command->_0 == "setPower(250)";
    }
    EXPECT_TRUE(stepJournaled);
}

INSTANTIATE_TEST_SUITE_P(AcrossAStep, TrainerFaults, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

} // namespace
} // namespace taldo::app::test
