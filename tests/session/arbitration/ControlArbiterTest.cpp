/*
 * Checks the pure decisions of ControlArbiter: which trainer command a given state calls for, and
 * which program steps count as a max effort. Decide is driven by a table whose rows start from a
 * common input and change only what the row is about; no expected command means that nothing is
 * sent. The max-effort tests call isMaxEffortStep for single steps with odd FTP values, then
 * maxEffortSteps for a whole program that is altered between checks.
 */
#include "session/ControlArbiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::session {
namespace {

using ble::TrainerCommand;
using core::PlayerStatus;
using store::ControlMode;

// Carries no upper watt bound, which the FTP test relies on for its unbounded step.
core::ProgramStep ergStep()
{
    core::ProgramStep step;
    step.kind = "work";
    step.control = core::Control::erg;
    return step;
}

core::ProgramStep freeStep()
{
    auto step = ergStep();
    step.control = core::Control::free;
    return step;
}

// The baseline for the table. Its numbers differ from each other (grade 4, resistance 30, max
// effort 40), so a command built from the wrong field shows up. Set-point and target stay unset,
// hence a plain erg row sends nothing.
ControlInput input(ControlMode mode, PlayerStatus status)
{
    ControlInput in;
    in.mode = mode;
    in.status = status;
    in.step = ergStep();
    in.grade = 4;
    in.resistance = 30;
    in.simCrr = 0.004;
    in.simCw = 0.51;
    in.maxEffort = {ControlMode::resistance, 40};
    in.pausePolicy = PausePolicy::none();
    return in;
}

// Repeats 0.004 and 0.51 from input(); a change to one must be made in both.
TrainerCommand sim(double grade) { return TrainerCommand::setSimulation({0, grade, 0.004, 0.51}); }

TEST(ControlArbiter, Decide)
{
    struct Case {
        const char *name;
        ControlInput in;
        std::optional<TrainerCommand> expected;
    };
    // Takes the input by value, so the shared running and paused baselines stay as they are from
    // row to row.
    const auto with = [](ControlInput in, auto change) {
        change(in);
        return in;
    };
    const auto running = input(ControlMode::erg, PlayerStatus::running);
    const auto paused = input(ControlMode::erg, PlayerStatus::paused);
    const Case cases[] = {
        {"paused holds the safe power", with(paused, [](auto &in) { in.pausePolicy = PausePolicy::safePower(50); }),
         TrainerCommand::setPower(50)},
        {"no safe power on a max-effort step", with(paused, [](auto &in) {
             in.pausePolicy = PausePolicy::safePower(50);
             // The same flag in the next row does not hold back a stop: it outweighs the safe
             // power only.
             in.isMaxEffortStep = true;
         }),
         std::nullopt},
        {"stop even on a max-effort step", with(paused, [](auto &in) {
             in.pausePolicy = PausePolicy::stop();
             in.isMaxEffortStep = true;
         }),
         TrainerCommand::stop()},
        {"none sends nothing", paused, std::nullopt},
        {"autopaused is paused", with(input(ControlMode::sim, PlayerStatus::autopaused),
                                      [](auto &in) { in.pausePolicy = PausePolicy::stop(); }),
         TrainerCommand::stop()},
        {"done holds the safe power", with(input(ControlMode::erg, PlayerStatus::done),
                                           [](auto &in) { in.pausePolicy = PausePolicy::safePower(50); }),
         TrainerCommand::setPower(50)},
        {"erg set-point with match offset", with(running, [](auto &in) {
             // The set-point wins over the target: 250 - 12 = 238, where the target would have
             // given 228.
             in.setpoint = 250;
             in.target = 240;
             in.matchOffsetW = -12;
         }),
         TrainerCommand::setPower(238)},
        {"erg target without set-point", with(running, [](auto &in) {
             in.target = 240;
             in.matchOffsetW = -12;
         }),
         TrainerCommand::setPower(228)},
        {"erg without watts", running, std::nullopt},
        {"erg ready waits", with(input(ControlMode::erg, PlayerStatus::ready), [](auto &in) { in.setpoint = 200; }),
         std::nullopt},
        {"erg ready forced", with(input(ControlMode::erg, PlayerStatus::ready), [](auto &in) {
             // The row above has the same set-point and stays silent: before the start, erg watts
             // go out only when forced.
             in.setpoint = 200;
             in.force = true;
         }),
         TrainerCommand::setPower(200)},
        {"erg without a step rides the grade", with(running, [](auto &in) {
             in.step.reset();
             // Present to show that a set-point is ignored when there is no step to apply it to.
             in.setpoint = 200;
         }),
         sim(4)},
        {"erg on a free step rides the grade", with(input(ControlMode::erg, PlayerStatus::ready), [](auto &in) {
             // Sent while only ready and without force, unlike erg watts.
             in.step = freeStep();
         }),
         sim(4)},
        {"free mode sends nothing", input(ControlMode::free, PlayerStatus::running), std::nullopt},
        {"free mode forced is flat", with(input(ControlMode::free, PlayerStatus::running),
                                          [](auto &in) { in.force = true; }),
         sim(0)},
        {"resistance when ready", input(ControlMode::resistance, PlayerStatus::ready), TrainerCommand::setResistance(30)},
        {"sim at the grade", input(ControlMode::sim, PlayerStatus::running), sim(4)},
        {"max effort by resistance", with(running, [](auto &in) { in.isMaxEffortStep = true; }),
         TrainerCommand::setResistance(40)},
        {"max effort erg mode uses resistance", with(running, [](auto &in) {
             in.isMaxEffortStep = true;
             // The 35 is taken as a resistance level and not as watts, although the mode says erg.
             in.maxEffort = {ControlMode::erg, 35};
         }),
         TrainerCommand::setResistance(35)},
        {"max effort by grade", with(running, [](auto &in) {
             in.isMaxEffortStep = true;
             // The max effort's own 8 replaces the ride's grade of 4.
             in.maxEffort = {ControlMode::sim, 8};
         }),
         sim(8)},
        {"max effort free waits", with(running, [](auto &in) {
             in.isMaxEffortStep = true;
             in.maxEffort = {ControlMode::free, 0};
             // Must not leak through: a free max effort sends no watts even when a set-point
             // exists.
             in.setpoint = 300;
         }),
         std::nullopt},
        {"max effort free forced is flat", with(running, [](auto &in) {
             in.isMaxEffortStep = true;
             in.maxEffort = {ControlMode::free, 0};
             // Forcing gives a grade of 0, not the ride's 4, just as in free mode.
             in.force = true;
         }),
         sim(0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ControlArbiter::decide(c.in), c.expected) << c.name;
}

TEST(ControlArbiter, MaxEffortByFtp)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    auto bounded = ergStep();
    // The limit is twice the FTP, inclusive: 600 W is a max effort at 300 (2 x 300 = 600) but not
    // at 301 (602). Without the check for a usable FTP, 0 and -10 would pass this comparison as
    // well.
    bounded.target_hi_w = 600;
    const auto unbounded = ergStep();
    struct Case {
        std::optional<double> ftp;
        bool bounded;
        bool unbounded;
    };
    // An FTP that is not a positive finite number counts as none.
    const Case cases[] = {{300, true, false}, {301, false, false}, {std::nullopt, false, false}, {0, false, false},
                          {-10, false, false}, {nan, false, false}, {inf, false, false}, {-inf, false, false}};
    for (const auto &c : cases) {
        const auto name = c.ftp ? std::to_string(*c.ftp) : std::string("absent");
        EXPECT_EQ(ControlArbiter::isMaxEffortStep(bounded, c.ftp, false, false), c.bounded) << name;
        EXPECT_EQ(ControlArbiter::isMaxEffortStep(unbounded, c.ftp, false, false), c.unbounded) << name;
    }
}

TEST(ControlArbiter, MaxEffortSteps)
{
    core::TrainerProgram program;
    program.ftp_used_w = 250;
    for (int i = 0; i < 10; ++i) {
        auto step = ergStep();
        step.index = i;
        step.kind = i <= 7 ? "work" : "recovery";
        // Below twice the FTP of 250, so no step qualifies by its watts until one is changed
        // below.
        step.target_hi_w = 300;
        program.steps.push_back(step);
    }
    program.steps[2].all_out = true;
    program.steps[4].control = core::Control::free; // free with a bound
    program.steps[5].target_hi_w = 500;             // twice the FTP
    program.steps[6].control = core::Control::free;
    // Free control alone is not enough. With neither bound set, step 6 stays out until it gets a
    // lower bound further down.
    program.steps[6].target_hi_w.reset();
    // Step 7 is in the set only as the last step of kind "work", and only while the flag is true;
    // 2, 4 and 5 qualify without it.
    EXPECT_EQ(ControlArbiter::maxEffortSteps(program, true), (std::set<std::int64_t>{2, 4, 5, 7}));
    EXPECT_EQ(ControlArbiter::maxEffortSteps(program, false), (std::set<std::int64_t>{2, 4, 5}));
    program.steps[6].target_lo_w = 100;
    EXPECT_EQ(ControlArbiter::maxEffortSteps(program, false), (std::set<std::int64_t>{2, 4, 5, 6}));

    // With no "work" step left, the flag has nothing to pick and step 7 drops out even when it is
    // true.
    for (auto &step : program.steps)
        step.kind = "steady";
    EXPECT_EQ(ControlArbiter::maxEffortSteps(program, true), (std::set<std::int64_t>{2, 4, 5, 6}));
    // An FTP of 0 does not make every step a max effort.
    program.ftp_used_w = 0;
    // Step 5 leaves because it qualified by FTP alone. An all-out step (2) and free steps with a
    // bound (4 and 6) need no FTP.
    EXPECT_EQ(ControlArbiter::maxEffortSteps(program, true), (std::set<std::int64_t>{2, 4, 6}));
}

} // namespace
} // namespace taldo::session
