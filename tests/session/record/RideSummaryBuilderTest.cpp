/*
 * Feeds hand-made rides to the summary builder and checks the figures it derives. Program,
 * samples, laps and zones go in, a summary comes out, and no state passes from one test to the
 * next. Samples lie one second apart from t0, so each counts as one second in elapsed time, energy
 * and zones. Laps link samples to steps: a lap covers its start but not its end, and its step
 * index is looked up among the indexes of the program's steps, not their positions.
 */
#include "session/RideSummaryBuilder.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

constexpr std::int64_t t0 = 1'700'000'000'000;

core::FitSample second(int i, std::optional<std::int64_t> power, std::optional<std::int64_t> hr = std::nullopt,
                       std::optional<double> distance = std::nullopt)
{
    core::FitSample s;
    s.t = t0 + i * 1000;
    s.power_w = power;
    s.hr_bpm = hr;
    s.distance_m = distance;
    return s;
}

core::ProgramStep step(std::int64_t index, std::optional<std::int64_t> erg, std::optional<double> lo = std::nullopt,
                       std::optional<double> hi = std::nullopt)
{
    core::ProgramStep s;
    s.index = index;
    s.erg_w = erg;
    s.target_lo_w = lo;
    s.target_hi_w = hi;
    return s;
}

core::FitLap lap(int from, int to, std::optional<std::int64_t> stepIndex)
{
    return {t0 + from * 1000, t0 + to * 1000, stepIndex, core::LapTrigger::time};
}

const std::vector<core::Zone> zones{{"Z1", 0, 150}, {"Z2", 150, 250}, {"Z3", 250, std::nullopt}};

TEST(RideSummaryBuilder, NoSamples)
{
    core::TrainerProgram program;
    program.steps = {step(0, 200)};
    // A lap is enough to list its step with its target of 200 W, even without a sample to average,
    // and each zone reports zero seconds.
    const auto s = RideSummaryBuilder::build(program, {}, {lap(0, 10, 0)}, zones);
    EXPECT_EQ(s, (store::RideSummary{0, {}, {}, {}, {}, {{0, {}, 200, {}}}, {0, 0, 0}, {}}));
}

TEST(RideSummaryBuilder, AveragesWorkZonesAndDistance)
{
    core::TrainerProgram program;
    // Power 0, 100, 150, 250, 300, none: heart rate only where given.
    const std::vector<core::FitSample> samples{second(0, 0, 120, 10.0), second(1, 100, {}, 12.5),
                                               second(2, 150, 130),     second(3, 250, 140, 30.0),
                                               second(4, 300),          second(5, {}, 150)};
    const auto s = RideSummaryBuilder::build(program, samples, {}, zones);
    // Six, because the second without power still elapses; it is left out of the average, of the
    // energy and of the zones.
    EXPECT_EQ(s.elapsed_s, 6);
    // 800 W summed over the five seconds with power; the same 800 J make the 0.8 kJ below.
    EXPECT_EQ(s.avgPowerW, 160.0);
    EXPECT_EQ(s.kj, 0.8);
    EXPECT_EQ(s.avgHr, 135.0);
    EXPECT_EQ(s.avgCadence, std::nullopt);
    // Last recorded distance minus the first, 30 - 10; the seconds without one are passed over.
    EXPECT_EQ(s.distanceM, 20.0);
    // 0 and 100 in Z1; 150 is Z2's low edge; 250, Z2's high edge, counts in Z3.
    EXPECT_EQ(s.timeInZones_s, (std::vector<std::int64_t>{2, 1, 2}));
    EXPECT_TRUE(s.stepAverages.empty());

    const auto overlapping = RideSummaryBuilder::build(program, samples, {}, {{"all", 0, {}}, {"gap", 400, 500}});
    EXPECT_EQ(overlapping.timeInZones_s, (std::vector<std::int64_t>{5, 0}));
    // One distance is both first and last, so the ride covered 0 m.
    EXPECT_EQ(RideSummaryBuilder::build(program, {second(0, 10, {}, 5.0)}, {}, {}).distanceM, 0.0);
}

TEST(RideSummaryBuilder, StepAveragesPoolLapsOfTheSameStep)
{
    core::TrainerProgram program;
    // The steps are out of order, yet the averages come back sorted by step index.
    program.steps = {step(2, {}, 200, 251), step(0, 200), step(1, 0), step(3, {}, 0.2, 0.4)};
    std::vector<core::FitSample> samples;
    for (int i = 0; i < 10; ++i)
        samples.push_back(second(i, 100 + 10 * i));
    const std::vector<core::FitLap> laps{lap(0, 2, 0),  lap(2, 3, 2),   lap(3, 3, 1), // an empty lap
                                         lap(3, 9, 0),  lap(9, 10, {}), // a lap of no step
                                         lap(9, 10, 3), lap(9, 10, 7)};
    const auto s = RideSummaryBuilder::build(program, samples, laps, zones);
    // Steps 0, 1, 2, 3 and 7: the lap without a step adds no entry, and second 9 counts for step 3
    // and step 7 alike.
    ASSERT_EQ(s.stepAverages.size(), 5u);
    // Step 0: seconds 0, 1 and 3 to 8 together; target 200 W.
    const double step0 = (100 + 110 + 130 + 140 + 150 + 160 + 170 + 180) / 8.0;
    // 1140 / 8 = 142.5 W, which is 71.25 % of 200 W.
    EXPECT_EQ(s.stepAverages[0], (store::StepAverage{0, step0, 200, step0 / 200 * 100}));
    EXPECT_EQ(s.stepAverages[1], (store::StepAverage{1, {}, 0, {}}));
    EXPECT_EQ(s.stepAverages[2], (store::StepAverage{2, 120.0, 226, 120.0 / 226 * 100}));
    EXPECT_EQ(s.stepAverages[3], (store::StepAverage{3, 190.0, 0, {}})); // midpoint below 1 W
    EXPECT_EQ(s.stepAverages[4], (store::StepAverage{7, 190.0, {}, {}})); // no such step
}

TEST(RideSummaryBuilder, MidpointTargetRoundsHalfUp)
{
    core::TrainerProgram program;
    program.steps = {step(0, {}, 200, 250), step(1, {}, 200, 251), step(2, {}, 200, {})};
    const auto s = RideSummaryBuilder::build(program, {}, {lap(0, 1, 0), lap(1, 2, 1), lap(2, 3, 2)}, {});
    EXPECT_EQ(s.stepAverages[0].targetW, 225);
    EXPECT_EQ(s.stepAverages[1].targetW, 226);
    EXPECT_EQ(s.stepAverages[2].targetW, std::nullopt);
}

// A ramp is judged on the seconds ridden in it: its target is the mean of
// the set points of those seconds, the whole ramp's midpoint when ridden to
// its end (or past it), its start when not ridden at all.
TEST(RideSummaryBuilder, ARampCutShortIsJudgedOnThePartRidden)
{
    struct Case {
        const char *what;
        int ridden; // seconds of the 300 s ramp from 150 to 240 W
        std::optional<std::int64_t> target;
    };
    // The set point climbs 90 W in 300 s, or 0.3 W a second. Cut after 30 s it has reached 159 W,
    // the mean is 154.5 and the target 155; after 34 s the mean is 155.1, again 155.
    const std::vector<Case> cases{{"ridden to its end", 300, 195},
                                  {"ridden past its end", 320, 195},
                                  {"skipped after 34 s", 34, 155}, // 150 to 160.2 W
                                  {"skipped after a tenth", 30, 155},
                                  {"skipped after half", 150, 173}, // 150 to 195 W: 172.5 rounds up
                                  {"skipped at once", 0, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        core::TrainerProgram program;
        core::ProgramStep ramp = step(0, 150);
        ramp.ramp_to_w = 240;
        ramp.duration_s = 300;
        program.steps = {ramp, step(1, 200)};
        std::vector<core::FitSample> samples;
        // Ten seconds beyond the ramp belong to step 1, so a ramp skipped at once still leaves
        // samples in the ride.
        for (int i = 0; i < c.ridden + 10; ++i)
            samples.push_back(second(i, 152));
        const auto s =
            RideSummaryBuilder::build(program, samples, {lap(0, c.ridden, 0), lap(c.ridden, c.ridden + 10, 1)}, {});
        ASSERT_EQ(s.stepAverages.size(), 2u);
        EXPECT_EQ(s.stepAverages[0].targetW, c.target);
        // With 0 s ridden the ramp's lap is empty and there is no compliance to compare.
        if (c.ridden > 0) {
            EXPECT_DOUBLE_EQ(*s.stepAverages[0].compliancePct, 152.0 / static_cast<double>(*c.target) * 100);
        }
        EXPECT_EQ(s.stepAverages[1].targetW, 200);
    }
}

} // namespace
} // namespace taldo::session
