/*
 * Turns short workout texts into trainer programs and checks the result: the flat order of steps,
 * the watts and beats worked out from thresholds, and the refusals. Text passes through
 * WorkoutText::parse and then TimelineCompiler::compile, so a failing expectation can have its
 * cause in either. Power and heart-rate percentages need their threshold, while plain watts, beats
 * and RPE do not. The tests share no state, and the expected numbers pin down the rounding as well
 * as the arithmetic.
 */
#include "core/structure/TimelineCompiler.h"

#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::core {
namespace {

// Title, kind and date are fixed because the tests using this helper vary just the text,
// thresholds and protocol; exceptions from parsing or compiling reach the caller.
TrainerProgram compile(std::string_view text, Thresholds t = {}, std::optional<std::string> protocol = std::nullopt)
{
    return TimelineCompiler::compile(WorkoutText::parse(text), t, LiveRules{}, "Título", "library", "2025-03-04",
                                     protocol);
}

ProgramStep first(std::string_view text, Thresholds t = {}) { return compile(text, t).steps.at(0); }

// Gives the metric named by MissingThreshold, or an empty string when compilation succeeds; any
// other exception escapes and fails the test.
std::string missingMetric(std::string_view text, Thresholds t)
{
    try {
        compile(text, t);
    } catch (const MissingThreshold &e) {
        return e.metric;
    }
    return "";
}

TEST(TimelineCompiler, FlattensInOrder)
{
    // Three rounds of two steps plus a last one make 3 * 2 + 1 = 7 steps of 60 s, hence the 420 s
    // total.
    const auto program = compile("3x (1' 50% -- A / 1' 60% -- B)\n1' 70% -- C", {.ftp_w = 200});
    ASSERT_EQ(program.steps.size(), 7u);
    const char *names[] = {"A", "B", "A", "B", "A", "B", "C"};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(program.steps[i].index, static_cast<std::int64_t>(i));
        EXPECT_EQ(program.steps[i].name, names[i]);
    }
    EXPECT_EQ(program.total_s, 420);
    // These repeats are built by hand because the parser refuses a count of 0; flatten must yield
    // no steps for a zero or negative count.
    EXPECT_TRUE(TimelineCompiler::flatten({{LocalItem::repeat(0, {LocalStep{}})}}).empty());
    EXPECT_TRUE(TimelineCompiler::flatten({{LocalItem::repeat(-3, {LocalStep{}})}}).empty());
}

TEST(TimelineCompiler, ProgramFields)
{
    const Thresholds t{.ftp_w = 250, .cp_w = 240, .wprime_j = 20000, .lthr = 170, .hr_max = 190};
    const auto program = TimelineCompiler::compile(WorkoutText::parse("10' 50%"), t, LiveRules{}, "Título", "library",
                                                   "2025-03-04", "ftp_20");
    EXPECT_EQ(program.kind, "library");
    EXPECT_EQ(program.title, "Título");
    EXPECT_EQ(program.on, "2025-03-04");
    EXPECT_EQ(program.protocol_id, "ftp_20");
    EXPECT_EQ(program.planned_id, std::nullopt);
    EXPECT_EQ(program.ftp_used_w, 250);
    EXPECT_EQ(program.power_zones_model, "manual");
    EXPECT_EQ(program.hr_zones_model, "manual");
    EXPECT_TRUE(program.power_zones.empty());
    EXPECT_EQ(program.rules, LiveRules{}.dictionary());
    EXPECT_EQ(program.wbal_model, std::nullopt);
    ASSERT_EQ(program.thresholds.size(), 5u);
    // The indexes rely on the order of the list, with wprime third and hr_max last of the five.
    EXPECT_EQ(program.thresholds[2], (ThresholdUsed{"wprime", 20000, "J", std::nullopt, "manual", std::nullopt}));
    EXPECT_EQ(program.thresholds[4].metric, "hr_max");
    // A threshold of 0 is still listed as given, although a percentage target treats it as
    // missing; unset ones are left out.
    EXPECT_EQ(TimelineCompiler::used({.ftp_w = 0}),
              (std::vector<ThresholdUsed>{{"ftp", 0, "W", std::nullopt, "manual", std::nullopt}}));
    // A step measured in metres makes the total unknown, not zero.
    EXPECT_EQ(compile("800m 50%", {.ftp_w = 200}).total_s, std::nullopt);
}

TEST(TimelineCompiler, PowerTargets)
{
    // 88% and 94% of 250 W are 220 and 235; their midpoint, 227.5, becomes the setpoint 228.
    const auto pct = first("10' 88-94% @85-95", {.ftp_w = 250});
    EXPECT_EQ(pct.kind, "work");
    EXPECT_EQ(pct.target_lo_w, 220.0);
    EXPECT_EQ(pct.target_hi_w, 235.0);
    EXPECT_EQ(pct.target_pct, (std::vector<double>{88, 94}));
    EXPECT_EQ(pct.erg_w, 228);
    EXPECT_EQ(pct.control, Control::erg);
    EXPECT_EQ(pct.cadence_lo, 85);
    EXPECT_EQ(pct.cadence_hi, 95);
    EXPECT_EQ(pct.duration_s, 600);

    const auto w = first("10' 200-225w");
    // The midpoint 212.5 goes down to 212 while 227.5 above goes up to 228: halves round to the
    // even number.
    EXPECT_EQ(w.erg_w, 212);
    EXPECT_EQ(w.target_lo_w, 200.0);
    EXPECT_EQ(w.target_hi_w, 225.0);
    EXPECT_EQ(w.target_pct, std::nullopt);

    EXPECT_EQ(first("10' 213.5w").erg_w, 214);
    // Target limits keep one decimal, so 249.96 becomes 250.0 below, whereas erg_w is a whole
    // number.
    EXPECT_EQ(first("10' 233.33w").target_lo_w, 233.3);
    EXPECT_EQ(first("10' 249.96w").target_lo_w, 250.0);

    const auto ramp = first("10' rampa 50-100%", {.ftp_w = 200});
    // A ramp puts its start in erg_w and its end in ramp_to_w instead of holding the midpoint.
    EXPECT_EQ(ramp.erg_w, 100);
    EXPECT_EQ(ramp.ramp_to_w, 200);
    EXPECT_EQ(ramp.control, Control::erg);
    EXPECT_EQ(ramp.target_lo_w, 100.0);
    EXPECT_EQ(ramp.target_hi_w, 200.0);

    const auto freeRamp = first("10' rampa 50-100% sin-erg", {.ftp_w = 200});
    EXPECT_EQ(freeRamp.control, Control::free);
    EXPECT_EQ(freeRamp.erg_w, std::nullopt);
    EXPECT_EQ(freeRamp.ramp_to_w, std::nullopt);

    // All-out overrides the explicit erg word and drops the setpoint, but the target range stays:
    // 180% of 250 W is 450.
    const auto allOut = first("30\" 180-220% all-out erg", {.ftp_w = 250});
    EXPECT_TRUE(allOut.all_out);
    EXPECT_EQ(allOut.control, Control::free);
    EXPECT_EQ(allOut.erg_w, std::nullopt);
    EXPECT_EQ(allOut.target_lo_w, 450.0);
    EXPECT_EQ(allOut.target_pct, (std::vector<double>{180, 220}));
}

TEST(TimelineCompiler, HeartRateAndOtherTargets)
{
    // 85% of 170 is 144.5, which rounds to the even 144, and 89% is 151.3, giving 151. The erg
    // word has no effect without a power target.
    const auto hr = first("10' hr 85-89% erg", {.lthr = 170});
    EXPECT_EQ(hr.hr_lo_bpm, 144);
    EXPECT_EQ(hr.hr_hi_bpm, 151);
    EXPECT_EQ(hr.control, Control::free);
    EXPECT_EQ(hr.target_lo_w, std::nullopt);
    EXPECT_EQ(hr.erg_w, std::nullopt);

    EXPECT_EQ(first("10' hr 140.5-150").hr_lo_bpm, 140);
    EXPECT_EQ(first("10' hrmax 80%", {.hr_max = 190}).hr_lo_bpm, 152);

    for (const char *text : {"10' pace 95% erg", "400m css 90 s_per_100m", "10' rpe 6 erg", "10' erg"}) {
        const auto s = first(text);
        EXPECT_EQ(s.control, Control::free) << text;
        EXPECT_EQ(s.target_lo_w, std::nullopt) << text;
        EXPECT_EQ(s.hr_lo_bpm, std::nullopt) << text;
        EXPECT_EQ(s.erg_w, std::nullopt) << text;
    }
}

TEST(TimelineCompiler, MissingThresholds)
{
    EXPECT_EQ(missingMetric("10' 200w\n10' 50%", {}), "ftp");
    // Zero and negative thresholds count as missing, just like an unset one.
    EXPECT_EQ(missingMetric("10' 50%", {.ftp_w = 0}), "ftp");
    EXPECT_EQ(missingMetric("10' 50%", {.ftp_w = -10}), "ftp");
    EXPECT_EQ(missingMetric("10' hr 85%", {.hr_max = 190}), "lthr");
    EXPECT_EQ(missingMetric("10' hrmax 85%", {.lthr = 170}), "hr_max");
    // With two thresholds missing, the earlier step decides which one is named.
    EXPECT_EQ(missingMetric("10' hr 85%\n10' 50%", {}), "lthr");
    EXPECT_EQ(missingMetric("10' hr 140\n10' rpe 5", {}), "");
}

TEST(TimelineCompiler, InvalidStructureIsRefused)
{
    try {
        // The empty structure bypasses the parser, so the refusal shows that compile validates its
        // input itself; with no text there is no line to report.
        TimelineCompiler::compile({}, {}, LiveRules{}, "", "library", "");
        FAIL();
    } catch (const StructureError &e) {
        EXPECT_EQ(e.message(), "el entrenamiento necesita al menos un paso");
        EXPECT_EQ(e.line(), std::nullopt);
    }
}

TEST(TimelineCompiler, RampTestMarksWorkSteps)
{
    const char *text = "5' 50% warmup\n3' 100%\n1' 50% rest\n3' 110%\n5' 40% cooldown\nopen free";
    const auto test = compile(text, {.ftp_w = 250}, std::string(TimelineCompiler::rampProtocol));
    // The flag follows the kind of step: the two work steps carry it, while warmup, rest, cooldown
    // and the open free step do not.
    const bool expected[] = {false, true, false, true, false, false};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(test.steps[i].ramp_failure, expected[i]) << i;
    // Without a protocol, or with a different one, the same work steps stay unmarked.
    for (const auto &protocol : {std::optional<std::string>{}, std::optional<std::string>{"ftp_20"}})
        for (const auto &s : compile(text, {.ftp_w = 250}, protocol).steps)
            EXPECT_FALSE(s.ramp_failure);
}

TEST(TimelineCompiler, HugeValuesSaturate)
{
    // 1e300 does not fit in 64 bits, so the integer setpoint stops at its maximum while the double
    // target keeps the value.
    const auto big = first("10' 1e300w");
    EXPECT_EQ(big.erg_w, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(big.target_lo_w, 1e300);
    const auto ramp = first("10' rampa 0-1e300%", {.ftp_w = 1e10});
    EXPECT_EQ(ramp.erg_w, 0);
    EXPECT_EQ(ramp.ramp_to_w, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(first("1000000000000s 50%", {.ftp_w = 250}).duration_s, 1e12);
    // 1e308% of 250 W is 2.5e308, beyond the largest double of about 1.8e308, so an infinite
    // result has to saturate as well.
    const auto beyond = first("10' 1e308%", {.ftp_w = 250});
    EXPECT_EQ(beyond.erg_w, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(first("10' 1e300-1e308%", {.ftp_w = 1}).erg_w, std::numeric_limits<std::int64_t>::max());
}

} // namespace
} // namespace taldo::core
