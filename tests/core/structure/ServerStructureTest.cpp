/*
 * Checks the conversion of a workout into the structure the server accepts. Control modes are
 * dropped, ramps are cut into constant steps of 15 s, or of 30 s if the result would pass 200
 * items, and repeats that grow too long are unrolled. Most cases write the workout as text, parse
 * it, convert it, and compare either the resulting steps or the error message.
 */
#include "core/structure/StructureError.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using TimelineCompiler::toTaldoStructure;

// Gives one value per step, which works because a piece of a cut ramp has equal ends. Every step
// passed in must have a target, as it is read without a check.
std::vector<double> targets(const std::vector<LocalStep> &steps)
{
    std::vector<double> out;
    for (const auto &s : steps) {
        EXPECT_EQ(s.target->lo, s.target->hi);
        out.push_back(s.target->lo);
    }
    return out;
}

// A repeat is reported as a failure and skipped, so the remaining steps can still be compared.
std::vector<LocalStep> topSteps(const LocalStructure &s)
{
    std::vector<LocalStep> out;
    for (const auto &item : s.items) {
        EXPECT_FALSE(item.isRepeat());
        if (const auto *step = item.asStep())
            out.push_back(*step);
    }
    return out;
}

// Returns an empty string if the conversion succeeds. Errors from this stage name a position in
// their message and carry no line number.
std::string serverErrorOf(const LocalStructure &s)
{
    try {
        toTaldoStructure(s);
    } catch (const StructureError &e) {
        EXPECT_EQ(e.line(), std::nullopt);
        return e.message();
    }
    return "";
}

TEST(ServerStructure, DropsControlOnly)
{
    const auto in = WorkoutText::parse("10' 200w erg -- a // b\n2x (1' 50% sin-erg / 1' hr 140)\n5km rest");
    const auto out = toTaldoStructure(in);
    // The expected value is the input with control cleared on the two steps that set it, so the
    // distance, heart rate target, name and notes must all pass through unchanged.
    auto expected = in;
    expected.items[0].asStep()->control.reset();
    expected.items[1].asRepeat()->steps[0].control.reset();
    EXPECT_EQ(out, expected);
    EXPECT_EQ(json::encodeText(out).find("control"), std::string::npos);
}

TEST(ServerStructure, CutsRampsInFifteenSeconds)
{
    const auto steps = topSteps(toTaldoStructure(WorkoutText::parse("10' rampa 50-100% free -- R // notas")));
    ASSERT_EQ(steps.size(), 40u);
    const auto values = targets(steps);
    // 600 s in pieces of 15 s gives 40, each holding the ramp's value at its own middle, rounded
    // to one decimal. The first is 50 + 50 × 7.5 / 600 = 50.625, so 50.6; the second, at 22.5 s,
    // is 51.875, so 51.9.
    EXPECT_EQ(values.front(), 50.6);
    EXPECT_EQ(values[1], 51.9);
    EXPECT_EQ(values[38], 98.1);
    EXPECT_EQ(values.back(), 99.4);
    EXPECT_EQ(steps[0].notes, "notas");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].duration_s, 15);
        EXPECT_EQ(steps[i].kind, StepKind::free);
        EXPECT_EQ(steps[i].name, "R");
        EXPECT_EQ(steps[i].ramp, std::nullopt);
        EXPECT_EQ(steps[i].target->unit, "pct_ftp");
        // Every piece repeats the name, but the notes stay on the first one alone.
        if (i > 0) {
            EXPECT_EQ(steps[i].notes, std::nullopt);
        }
    }

    const auto watts = topSteps(toTaldoStructure(WorkoutText::parse("100s rampa 100-300w")));
    // 100 s is six pieces of 15 s and one of 10 s. The ramp rises 2 W per second, so the first
    // middle, 7.5 s, gives 115 and the last, 95 s, gives 290.
    EXPECT_EQ(targets(watts), (std::vector<double>{115, 145, 175, 205, 235, 265, 290}));
    EXPECT_EQ(watts.back().duration_s, 10);
    EXPECT_EQ(targets(topSteps(toTaldoStructure(WorkoutText::parse("30s rampa 100-200w")))),
              (std::vector<double>{125, 175}));
}

TEST(ServerStructure, FallsBackToThirtySeconds)
{
    // 40 + 161 = 201 items at 15 s.
    std::string text = "10' rampa 50-100%";
    for (int i = 0; i < 161; ++i)
        text += "\n1' 50%";
    const auto out = toTaldoStructure(WorkoutText::parse(text));
    // At 30 s the ramp is 20 pieces, and 20 + 161 = 181 fits. The first middle is now 15 s, or
    // 51.25, which rounds to 51.3.
    EXPECT_EQ(out.items.size(), 181u);
    EXPECT_EQ(out.items[0].asStep()->target->lo, 51.3);
    EXPECT_EQ(out.items[0].asStep()->duration_s, 30);
}

TEST(ServerStructure, ErrorCountFromTheThirtySecondCut)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "10' rampa 50-100%\n";
    for (int i = 0; i < 30; ++i)
        text += "1' 50%\n";
    // Ten ramps of 20 pieces and 30 plain steps make 230. The message gives this count and not the
    // 430 of the 15 s cut.
    EXPECT_EQ(serverErrorOf(WorkoutText::parse(text)),
              "con sus rampas en pasos de 30 s, el entrenamiento tiene 230 elementos y TALDO acepta como máximo 200");
    // The count is made before anything is built; it agrees with building.
    const auto repeats = WorkoutText::parse("5x (30' rampa 50-100%)\n1' 50%");
    // Each round is 1800 / 30 = 60 pieces, more than the 50 a repeat may hold, so it is unrolled:
    // 5 × 60 + 1 = 301.
    EXPECT_EQ(TimelineCompiler::taldoItems(TimelineCompiler::expandRamps(repeats, 30)).size(), 301u);
    EXPECT_EQ(serverErrorOf(repeats),
              "con sus rampas en pasos de 30 s, el entrenamiento tiene 301 elementos y TALDO acepta como máximo 200");
}

TEST(ServerStructure, LargeRepeatsAreUnrolled)
{
    // 15 minutes is 60 pieces, over the limit of 50 in a repeat, so three rounds become 180
    // separate items. The 10-minute ramp below is 40 pieces, so its repeat stays and counts as one
    // item.
    const auto unrolled = toTaldoStructure(WorkoutText::parse("3x (15' rampa 50-100%)"));
    EXPECT_EQ(unrolled.items.size(), 180u);
    EXPECT_FALSE(unrolled.items[0].isRepeat());
    const auto kept = toTaldoStructure(WorkoutText::parse("4x (10' rampa 50-100%)"));
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(kept.items[0].asRepeat()->times, 4);
    EXPECT_EQ(kept.items[0].asRepeat()->steps.size(), 40u);
}

TEST(ServerStructure, ExpansionDetails)
{
    LocalStep ramp{.kind = StepKind::work, .duration_s = 1e-12, .target = Target{TargetType::power, 50, 100, "pct_ftp"}, .ramp = Ramp{50, 100}};
    // A vanishingly short ramp yields no pieces at all, so callers must be ready for an empty
    // list.
    EXPECT_TRUE(TimelineCompiler::expand(ramp, 15).empty());
    ramp.duration_s = 60;
    EXPECT_EQ(TimelineCompiler::expand(ramp, 0).size(), 1u);
    EXPECT_EQ(TimelineCompiler::expand(ramp, 15).size(), 4u);
    // Without a target the step is returned whole, with its ramp still in place.
    ramp.target.reset();
    EXPECT_EQ(TimelineCompiler::expand(ramp, 15), std::vector<LocalStep>{ramp});
}

TEST(ServerStructure, SecondValidationRefusesZeroTargets)
{
    // The first sub-step of a ramp from 0 to 0.1 W rounds to 0.
    EXPECT_EQ(serverErrorOf(WorkoutText::parse("10' rampa 0-0.1w")),
              "elemento 1: un objetivo necesita un mínimo de 0 o más y un máximo mayor que 0");
}

TEST(ServerStructure, HugeRampsAreCountedNotBuilt)
{
    // 10^12 / 30 is 33333333333.3, and the unfinished last piece counts as a whole one. Building
    // that many steps would exhaust memory, so the count has to come from arithmetic.
    EXPECT_EQ(serverErrorOf(WorkoutText::parse("1000000000000s rampa 50-100%")),
              "con sus rampas en pasos de 30 s, el entrenamiento tiene 33333333334 elementos y TALDO acepta como máximo 200");
    // A duration of 300 nines is beyond any 64-bit count, so the result stops at the largest
    // signed value instead of overflowing.
    EXPECT_EQ(serverErrorOf(WorkoutText::parse(std::string(300, '9') + "s rampa 50-100%")),
              "con sus rampas en pasos de 30 s, el entrenamiento tiene 9223372036854775807 elementos y TALDO acepta "
              "como máximo 200");
    // The repeat is counted as unrolled: 100 × (33333333334 + 1) = 3333333333500.
    EXPECT_EQ(serverErrorOf(WorkoutText::parse("100x (1000000000000s rampa 50-100% / 1' 50%)")),
              "con sus rampas en pasos de 30 s, el entrenamiento tiene 3333333333500 elementos y TALDO acepta "
              "como máximo 200");
    // Multiplying a count that is already at its limit by 100 must leave it there and not wrap
    // round.
    EXPECT_EQ(serverErrorOf(WorkoutText::parse("100x (" + std::string(300, '9') + "s rampa 50-100% / 1' 50%)")),
              "con sus rampas en pasos de 30 s, el entrenamiento tiene 9223372036854775807 elementos y TALDO acepta "
              "como máximo 200");
}

} // namespace
} // namespace taldo::core
