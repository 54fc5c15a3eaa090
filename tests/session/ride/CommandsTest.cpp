/*
 * Gives a session core the rider's commands and checks what they leave behind: the snapshot, the
 * ride record with its overlay list, the stored record, the journal and the commands sent to the
 * trainer. The ride has to be opened first, which publishes version 1. A command that takes effect
 * raises the snapshot version, so an unchanged version shows that nothing was committed. Many
 * commands carry the time of the press, from which the latency to the new state is measured.
 */
#include "RideFixture.h"

#include "core/support/Text.h"
#include "store/RideRepository.h"

namespace taldo::session::testing {
namespace {

// An entry becomes one line, such as "extend step 0 60"; the value is left out when there is none,
// and a missing step shows as -1.
std::vector<std::string> overlayTexts(const RideFixture &f)
{
    std::vector<std::string> out;
    for (const auto &e : f.core->record().overlay) {
        std::string text = e.kind + " step " + std::to_string(e.step.value_or(-1));
        if (e.value)
            text += " " + core::text::shortest(*e.value);
        out.push_back(text);
    }
    return out;
}

core::TrainerProgram withRules(std::map<std::string, double> rules, std::string_view text = "1' 200w\n1' 100w")
{
    auto program = programOf(text);
    // Written over the parsed program, so a rule given here wins over one the program already has.
    for (const auto &[key, value] : rules)
        program.rules[key] = value;
    return program;
}

TEST(SessionCommands, StartCutsTheStartToTheWholeSecondAndCommits)
{
    RideFixture f;
    f.open();
    // 456 ms into a second: the start below must drop this fraction.
    f.clock->setWall(wall0 + 456);
    // A press 3 ms ago gives the single latency measurement of 3 ms checked below.
    f.core->start(f.now() - 3ms);
    EXPECT_EQ(f.core->record().startedAtMs, wall0);
    EXPECT_EQ(f.core->player().laps().size(), 0u);
    const auto s = f.snapshot();
    EXPECT_EQ(s.rideState, RideState::running);
    EXPECT_EQ(s.version, 2u);
    const auto ui = f.core->meter()->stats(LatencyMeter::Stage::uiToState);
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->count, 1);
    EXPECT_EQ(ui->max, 3);
    EXPECT_EQ(f.commands(), std::vector<std::string>{"setPower(200)"});

    // Starting a running ride only drains: no latency, no snapshot.
    f.core->start(f.now());
    EXPECT_EQ(f.snapshot().version, 2u);
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::uiToState)->count, 1);
}

TEST(SessionCommands, StartingAFinishedRideChangesNothing)
{
    RideFixture f;
    f.open();
    f.core->start(f.now());
    f.ticks(3);
    auto finish = f.core->finish();
    runtime::syncWait(std::move(finish));
    f.settle();
    ASSERT_EQ(f.snapshot().player.status, core::PlayerStatus::done);
    // Taken after the finish, whose own versions and commands must not be counted; the two calls
    // below are what is under test.
    const auto version = f.snapshot().version;
    const auto started = f.core->meter()->stats(LatencyMeter::Stage::uiToState)->count;
    const auto commands = f.commands();
    f.core->start(f.now());
    f.core->toggle(f.now());
    EXPECT_EQ(f.snapshot().player.status, core::PlayerStatus::done);
    EXPECT_EQ(f.snapshot().version, version);
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::uiToState)->count, started);
    EXPECT_EQ(f.commands(), commands);
}

TEST(SessionCommands, ToggleFollowsThePlayer)
{
    RideFixture f;
    f.open();
    f.core->toggle(f.now());
    EXPECT_EQ(f.snapshot().player.status, core::PlayerStatus::running);
    f.core->toggle(f.now());
    EXPECT_EQ(f.snapshot().player.status, core::PlayerStatus::paused);
    f.core->toggle(f.now());
    EXPECT_EQ(f.snapshot().player.status, core::PlayerStatus::running);

    // Nobody pedals: the player pauses on its own after five seconds.
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    for (int i = 0; i < 5; ++i) {
        f.value(SensorSlot::trainer, SensorField::power_w, 0);
        f.tick();
    }
    ASSERT_EQ(f.snapshot().player.status, core::PlayerStatus::autopaused);
    const auto version = f.snapshot().version;
    // Toggling leaves an automatic pause as it is; start is what resumes the ride.
    f.core->toggle(f.now());
    EXPECT_EQ(f.snapshot().version, version);
    f.core->start(f.now());
    EXPECT_EQ(f.snapshot().player.status, core::PlayerStatus::running);
}

TEST(SessionCommands, EachCommandRecordsItsOverlay)
{
    RideFixture f;
    f.open(f.options(withRules({{"grade_step_pct", 0.25}})));
    f.core->setPowerSource(PowerSource::meter, f.now()); // also before the start
    f.core->setPrimary(Metric::power, SensorSlot::power, f.now()); // no overlay before the start
    f.core->start(f.now());
    f.tick();
    f.core->extend(f.now());
    f.core->bumpIntensity(+3, f.now());
    f.core->bumpWatts(-2, f.now());
    // Only the sign of the press counts: +5 adds one step of 0.25, kept as 0.3. The next step
    // starts from that rounded value, giving 0.55, and is kept as 0.6.
    f.core->bumpGrade(+5, f.now());
    f.core->bumpGrade(+1, f.now());
    f.core->bumpResistance(-1, f.now());
    f.core->setMode(store::ControlMode::sim, f.now());
    f.core->setMode(store::ControlMode::sim, f.now()); // unchanged
    f.core->setPowerMatch(true, f.now());
    f.core->setPowerMatch(true, f.now()); // unchanged
    f.core->setPrimary(Metric::power, std::nullopt, f.now());
    f.core->setPrimary(Metric::cadence, SensorSlot::cadence, f.now()); // not a primary metric
    // This command and the skip are both recorded with step 0, the step in force when they came;
    // the lap after them records no overlay.
    f.core->repeat(f.now());
    f.core->skip(f.now());
    f.core->lap(f.now());
    EXPECT_EQ(overlayTexts(f), (std::vector<std::string>{
                                   "powerSource:meter step 0", "extend step 0 60", "intensity step 0 105",
                                   "offset step 0 -10", "grade step 0 0.3", "grade step 0 0.6",
                                   "resistance step 0 25", "mode:sim step 0", "powerMatch:on step 0",
                                   "primary:power:auto step 0", "repeat step 0", "skip step 0"}));
    EXPECT_EQ(f.snapshot().overlay, f.core->record().overlay);
    // Every overlay is journaled as it happens.
    EXPECT_EQ(only<store::journal::Overlay>(f.journal()).size(), 12u);
    // The mode reached the stored record at once.
    EXPECT_EQ(f.stored()->mode, store::ControlMode::sim);
}

TEST(SessionCommands, GradeAndResistanceStayWithinTheirRanges)
{
    struct Case {
        double step;
        std::vector<std::int64_t> presses;
        double grade;
    };
    // The presses add up by sign: 9.9, 19.8, then 29.7 held at 20; downwards -9.8, then -19.6 held
    // at -10. A press of 0 moves nothing.
    const std::vector<Case> cases{
        {0.5, {+5}, 0.5},  {9.9, {+1, +1, +1}, 20.0}, {9.8, {-1, -1}, -10.0},
        {0.25, {+1}, 0.3}, {0.25, {+1, +1}, 0.6},     {0.5, {0}, 0.0},
    };
    for (const auto &c : cases) {
        // A new ride for each case, so that the grade starts from 0.
        RideFixture f;
        f.open(f.options(withRules({{"grade_step_pct", c.step}})));
        for (const auto press : c.presses)
            f.core->bumpGrade(press, f.now());
        EXPECT_DOUBLE_EQ(f.snapshot().grade, c.grade) << c.step;
    }
    RideFixture f;
    f.open();
    for (int i = 0; i < 7; ++i)
        f.core->bumpResistance(-1, f.now());
    // Seven presses down and then twenty-one up run into the limits of 0 and 100 and stay there.
    EXPECT_EQ(f.snapshot().resistance, 0);
    for (int i = 0; i < 21; ++i)
        f.core->bumpResistance(+9, f.now());
    EXPECT_EQ(f.snapshot().resistance, 100);
}

TEST(SessionCommands, CommandsThatDoNotApplyChangeNothing)
{
    RideFixture f;
    core::TrainerProgram empty;
    f.open(f.options(empty));
    f.core->bumpIntensity(1, f.now());
    f.core->bumpWatts(1, f.now());
    f.core->pause(f.now());
    f.core->setTestControl(TestControl::free, f.now());
    f.core->setPowerSource(PowerSource::trainer, f.now());
    // Still the version from opening: a command that does not apply commits nothing, records no
    // overlay and measures no latency.
    EXPECT_EQ(f.snapshot().version, 1u);
    EXPECT_TRUE(f.core->record().overlay.empty());
    EXPECT_FALSE(f.core->meter()->stats(LatencyMeter::Stage::uiToState));
}

TEST(SessionCommands, ATestIsSteeredThroughItsTestControl)
{
    RideFixture f;
    f.open(f.options(programOf("5' 200w", "ftp_ramp")));
    f.core->setMode(store::ControlMode::sim, f.now());
    // A test refuses sim and keeps its state; free below is taken and turned into the test
    // control.
    EXPECT_EQ(f.snapshot().version, 1u);
    f.core->setMode(store::ControlMode::free, f.now());
    EXPECT_EQ(f.snapshot().testControl, TestControl::free);
    EXPECT_EQ(f.snapshot().mode, store::ControlMode::free);
    EXPECT_TRUE(f.core->record().overlay.empty()); // not started yet
    EXPECT_EQ(f.stored()->mode, store::ControlMode::free);
    f.core->start(f.now());
    // The choice made before the start is recorded once the ride starts.
    EXPECT_EQ(f.core->record().overlay.back().kind, "control:free");
    f.core->setTestControl(TestControl::erg, f.now());
    EXPECT_EQ(f.core->record().overlay.back().kind, "control:erg");
    // The mode follows the test control back to erg.
    EXPECT_EQ(f.snapshot().mode, store::ControlMode::erg);
}

TEST(SessionCommands, RoomTemperatureIsKeptToATenth)
{
    RideFixture f;
    f.open();
    f.core->setRoomTemp(21.349);
    EXPECT_EQ(f.snapshot().roomManual, 21.3);
    EXPECT_EQ(f.snapshot().reading.room_c, 21.3);
    EXPECT_TRUE(f.snapshot().temps.roomManual);
    // A value that is not finite clears the temperature, just as an empty one does.
    f.core->setRoomTemp(std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.snapshot().roomManual, std::nullopt);
    // Gives the next call a value to remove.
    f.core->setRoomTemp(19.95);
    f.core->setRoomTemp(std::nullopt);
    EXPECT_EQ(f.snapshot().roomManual, std::nullopt);
    // Version 1 from opening plus one for each of the four calls, the clearing ones included.
    EXPECT_EQ(f.snapshot().version, 5u);
    EXPECT_TRUE(f.core->record().overlay.empty());
}

} // namespace
} // namespace taldo::session::testing
