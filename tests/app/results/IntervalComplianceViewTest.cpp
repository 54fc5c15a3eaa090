/*
 * Checks how a step's power averages become a display row: its texts, compliance band, colour and
 * bar fill. Two tests feed hand-made averages to the row functions, one for the texts and step
 * lookup, the other for the band edges and fill. The last runs the whole path: workout text is
 * compiled to a program, a player rides it, and its samples and laps are summarised into the
 * averages that the rows show.
 */
#include "app/screens/results/IntervalComplianceView.h"

#include "core/player/SessionPlayer.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "design/Tokens.h"
#include "session/RideSummaryBuilder.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using core::ComplianceBand;

core::TrainerProgram program()
{
    core::TrainerProgram p;
    core::ProgramStep free;
    free.index = 2;
    free.kind = "work";
    free.name = "Libre";
    free.control = core::Control::free;
    core::ProgramStep erg;
    erg.index = 0;
    erg.kind = "work";
    erg.name = "Bloque";
    erg.control = core::Control::erg;
    erg.target_lo_w = 250;
    // Index and position differ on purpose: the step with index 2 sits at position 1, so a lookup
    // by position would miss it.
    p.steps = {erg, free};
    return p;
}

// The percentage is passed in, not worked out from power and target, so a test can pair values
// that don't agree.
store::StepAverage average(std::int64_t index, std::optional<double> power, std::optional<std::int64_t> target,
                           std::optional<double> pct)
{
    return {index, power, target, pct};
}

TEST(IntervalComplianceView, RowsFindStepsByIndex)
{
    const auto p = program();
    // No step has index 3, so the title falls back to the index plus one, and each absent number
    // shows as a dash.
    const auto missing = IntervalComplianceView::row(p, average(3, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(missing.title, "Paso 4");
    EXPECT_EQ(missing.label, std::nullopt);
    EXPECT_EQ(missing.target, "—");
    EXPECT_EQ(missing.mean, "—");
    EXPECT_EQ(missing.compliance, "—");
    EXPECT_EQ(missing.accessibleName, "Cumplimiento —, none");
    // A target carried by the average is shown even when its step isn't found.
    EXPECT_EQ(IntervalComplianceView::row(p, average(3, std::nullopt, 200, std::nullopt)).target, "200 W");

    // With no target in the average, a free step reads "libre"; 187.5 W rounds up to 188. The
    // percent sign follows a narrow no-break space, which a plain space wouldn't match.
    const auto free = IntervalComplianceView::row(p, average(2, 187.5, std::nullopt, 98));
    EXPECT_EQ(free.title, "Libre");
    EXPECT_EQ(free.label, core::PlanHelpers::stepLabel(p.steps[1]));
    EXPECT_EQ(free.target, "libre");
    EXPECT_EQ(free.mean, "188 W");
    EXPECT_EQ(free.compliance, "98\u202F%");
    EXPECT_EQ(free.accessibleName, "Cumplimiento 98\u202F%, good");
    EXPECT_EQ(IntervalComplianceView::row(p, average(2, 187.5, 180, 98)).target, "180 W");

    const auto rows = IntervalComplianceView::rows(p, {average(0, 1, 1, 1), average(0, 2, 2, 2), average(2, 3, 3, 3)});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "Bloque");
    EXPECT_EQ(rows[1].title, "Bloque") << "two averages of one step keep their order";
    EXPECT_EQ(rows[2].title, "Libre");
}

TEST(IntervalComplianceView, BandsColoursAndFill)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        std::optional<double> pct;
        ComplianceBand band;
        const design::TokenColor &token;
        double fill;
    };
    // Both edges of a band belong to the milder one: 80 to 120 is good, 50 to 150 outside that is
    // warn, and the rest is bad. The fill is the percentage over 150, held within 0 and 1, so 75
    // gives 0.5, 400 gives 1 and -5 gives 0. NaN counts as absent.
    const Row rows[] = {
        {80, ComplianceBand::good, design::Tokens::good(), 80.0 / 150},
        {120, ComplianceBand::good, design::Tokens::good(), 120.0 / 150},
        {79.9, ComplianceBand::warn, design::Tokens::atacama(), 79.9 / 150},
        {120.1, ComplianceBand::warn, design::Tokens::atacama(), 120.1 / 150},
        {50, ComplianceBand::warn, design::Tokens::atacama(), 50.0 / 150},
        {150, ComplianceBand::warn, design::Tokens::atacama(), 1},
        {75, ComplianceBand::warn, design::Tokens::atacama(), 0.5},
        {150.1, ComplianceBand::bad, design::Tokens::villarrica(), 1},
        {400, ComplianceBand::bad, design::Tokens::villarrica(), 1},
        {49.9, ComplianceBand::bad, design::Tokens::villarrica(), 49.9 / 150},
        {-5, ComplianceBand::bad, design::Tokens::villarrica(), 0},
        {std::nullopt, ComplianceBand::none, design::Tokens::ink200(), 0},
        {nan, ComplianceBand::none, design::Tokens::ink200(), 0},
    };
    const auto p = program();
    for (const auto &row : rows) {
        // 200 W of 250 W would be 80 %, yet the band must follow the percentage given.
        const auto shown = IntervalComplianceView::row(p, average(0, 200, 250, row.pct));
        const std::string name = row.pct ? std::to_string(*row.pct) : "absent";
        EXPECT_EQ(shown.band, row.band) << name;
        EXPECT_DOUBLE_EQ(shown.fill, row.fill) << name;
        for (auto scheme : {design::ColorScheme::dark, design::ColorScheme::light})
            EXPECT_EQ(IntervalComplianceView::color(row.pct, scheme), row.token.color(scheme)) << name;
    }
    // 100 % on a scale that ends at 150 lies two thirds along, about 93.3 of a width of 140.
    EXPECT_DOUBLE_EQ(IntervalComplianceView::markFraction * IntervalComplianceView::barWidth, 140.0 * 2 / 3);
}

// Ramps up and down and steady steps, compiled at an FTP of 250 W and ridden
// second by second exactly at each second's target: each row compares the
// step with the mean of what it asked, so every one reads 100 %.
TEST(IntervalComplianceView, AWorkoutRiddenOnTargetComplies)
{
    // At 250 W the first ramp runs from 150 to 237.5 W, mean 193.75, shown as 194; 55 % is 137.5,
    // shown as 138; the falling ramp from 225 to 125 W averages 175.
    const auto program = core::TimelineCompiler::compile(
        core::WorkoutText::parse("8' rampa 60-95%\n5' 55%\n4' rampa 90-50%\n3' 200w"), core::Thresholds{.ftp_w = 250},
        core::LiveRules{}, "Rampas", "library", "2024-01-01");
    core::SessionPlayer player(program.steps, program.liveRules(), std::nullopt);
    constexpr std::int64_t t0 = 1'700'000'000'000;
    player.start(t0);
    std::int64_t t = t0;
    for (; player.current(); t += 1000) {
        core::Reading reading;
        // Read before the tick, so the power fed in is the target the player holds going into that
        // second.
        reading.power_w = player.state().target;
        reading.cadence_rpm = 90;
        player.tick(t, reading);
    }
    player.finish(t);
    const auto summary =
        session::RideSummaryBuilder::build(program, player.samples(), player.laps(), program.power_zones);
    std::vector<std::string> shown;
    for (const auto &row : IntervalComplianceView::rows(program, summary.stepAverages))
        shown.push_back(row.target + " | " + row.mean + " | " + row.compliance);
    EXPECT_EQ(shown, (std::vector<std::string>{"194 W | 194 W | 100\u202F%", "138 W | 138 W | 100\u202F%",
                                               "175 W | 175 W | 100\u202F%", "200 W | 200 W | 100\u202F%"}));
}

} // namespace
} // namespace taldo::app::test
