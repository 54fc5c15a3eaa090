/*
 * Checks the duration, intensity and tss estimated from a workout, and the codes given when the
 * figures cannot be worked out. Intensity is the fourth root of the time-weighted mean of the
 * fourth powers of the step intensities, and tss is hours times intensity squared times 100. A
 * step that cannot be rated removes both figures for the whole workout, though a known duration
 * remains.
 */
#include "core/structure/WorkoutEstimate.h"

#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::core {
namespace {

using Codes = std::vector<std::string>;

Estimate of(std::string_view text, std::optional<double> ftp = std::nullopt)
{
    return WorkoutEstimate::estimate(WorkoutText::parse(text), ftp);
}

TEST(WorkoutEstimate, EmptyStructure)
{
    // An empty workout has a known duration of zero, but no intensity or tss and no code to
    // explain it.
    EXPECT_EQ(WorkoutEstimate::estimate({}, 250), (Estimate{0.0, std::nullopt, std::nullopt, {}}));
}

TEST(WorkoutEstimate, OneHourAtFtp)
{
    // A percentage is already relative to ftp, so the result is the same with and without one.
    for (const auto ftp : {std::optional<double>{}, std::optional<double>{250}}) {
        const auto e = of("60' 100%", ftp);
        EXPECT_EQ(e.duration_s, 3600);
        EXPECT_DOUBLE_EQ(*e.tss, 100);
        EXPECT_DOUBLE_EQ(*e.intensity, 1.0);
        EXPECT_TRUE(e.missing.empty());
    }
}

TEST(WorkoutEstimate, Figures)
{
    // 200 / 250 = 0.8, and half an hour at 0.8 gives 0.5 * 0.64 * 100 = 32.
    const auto watts = of("30' 200w", 250);
    EXPECT_NEAR(*watts.intensity, 0.8, 1e-12);
    EXPECT_NEAR(*watts.tss, 32, 1e-9);

    // A ramp counts as its midpoint, 75%.
    const auto ramp = of("10' rampa 50-100%");
    EXPECT_NEAR(*ramp.intensity, 0.75, 1e-12);

    // 600 s at 0.5 and 600 s at 1.0 weigh 600 * 0.0625 + 600 = 637.5, and the 1200 s then give
    // 1200 / 3600 * 0.7289 * 100 = 24.29.
    const auto two = of("10' 50%\n10' 100%");
    EXPECT_NEAR(*two.intensity, std::pow(637.5 / 1200, 0.25), 1e-12);
    EXPECT_NEAR(*two.intensity, 0.8537, 1e-4);
    EXPECT_NEAR(*two.tss, 24.29, 0.01);

    const auto repeat = of("3x (1' 120% / 1' 50%)");
    EXPECT_EQ(repeat.duration_s, 360);
    EXPECT_TRUE(repeat.tss.has_value());
}

TEST(WorkoutEstimate, MissingCodes)
{
    const struct {
        const char *text;
        std::optional<double> ftp;
        std::optional<double> duration;
        // Codes come in the order of the steps without duplicates, as the two heart-rate steps
        // show. "mixed" is added last when a power step stands beside a step without a power
        // target. An ftp of 0 counts as absent.
        Codes missing;
    } rows[] = {
        {"30' 200w", {}, 1800, {"threshold"}},
        {"30' 200w", 0, 1800, {"threshold"}},
        {"5km 70%", 250, {}, {"distance_without_speed"}},
        {"5km hr 140", 250, {}, {"hr_target"}},
        {"5km 200w", {}, {}, {"threshold"}},
        {"open", {}, {}, {"open_length"}},
        {"open 50%", {}, {}, {"open_length"}},
        {"10' 200w\n10' hr 140", 250, 1200, {"hr_target", "mixed"}},
        {"10' hr 140\n10' fc 90%", 250, 1200, {"hr_target"}},
        {"10'\n10' 200w", {}, 1200, {"no_target", "threshold", "mixed"}},
        {"10' rpe 5\n10' pace 95%\n10' css 90%", {}, 1800, {"rpe_target", "sport"}},
    };
    for (const auto &row : rows) {
        const auto e = of(row.text, row.ftp);
        EXPECT_EQ(e.duration_s, row.duration) << row.text;
        EXPECT_EQ(e.missing, row.missing) << row.text;
        EXPECT_EQ(e.tss, std::nullopt) << row.text;
        EXPECT_EQ(e.intensity, std::nullopt) << row.text;
    }
}

TEST(WorkoutEstimate, StepLoads)
{
    // The step keeps its intensity of 200 / 250 = 0.8 although the missing duration prevents a
    // load.
    const LocalStep distance{.kind = StepKind::work, .distance_m = 400, .target = Target{TargetType::power, 200, 200, "w"}};
    EXPECT_EQ(WorkoutEstimate::step(distance, 250),
              (WorkoutEstimate::StepLoad{std::nullopt, 0.8, "power", "distance_without_speed"}));
}

TEST(WorkoutEstimate, AbsurdRepeatCountDoesNotHold)
{
    const LocalStep minute{.kind = StepKind::work, .duration_s = 60, .target = Target{TargetType::power, 100, 100, "pct_ftp"}};
    // The count is built by hand, since the parser stops at 100. Expanding 10^12 rounds would not
    // finish in reasonable time, so the estimate has to multiply: 10^12 * 60 s = 6e13 s.
    const auto e = WorkoutEstimate::estimate({{LocalItem::repeat(1'000'000'000'000, {minute})}}, std::nullopt);
    EXPECT_DOUBLE_EQ(*e.duration_s, 6e13);
    EXPECT_NEAR(*e.intensity, 1.0, 1e-12);
}

} // namespace
} // namespace taldo::core
