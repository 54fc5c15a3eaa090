/*
 * Checks the rules a workout structure must meet and the exact message given for each breach.
 * messageOf turns a thrown error into its text, so a passing case is simply an empty string.
 * Single steps and repeats are tested first on their own through validateStep and validateRepeat.
 * They are then tested inside a whole structure, where the message gains the position of the item.
 * Several cases break two rules at once and so fix the order of the checks.
 */
#include "core/structure/StructureValidator.h"

#include "core/structure/StructureError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core {
namespace {

using namespace StructureValidator;

// The message of the error `f` throws, or "" when it passes.
template <class F>
std::string messageOf(F f)
{
    // Only StructureError is caught, so an exception of another type escapes and fails the test.
    try {
        f();
    } catch (const StructureError &e) {
        EXPECT_EQ(e.line(), std::nullopt);
        return e.message();
    }
    return "";
}

LocalStep timedStep(double s) { return {.kind = StepKind::work, .duration_s = s}; }

// The 60 s duration is valid, so a message can only come from the target.
LocalStep withTarget(TargetType type, double lo, double hi, std::string unit)
{
    auto s = timedStep(60);
    s.target = Target{type, lo, hi, std::move(unit)};
    return s;
}

// Repeats a piece of text instead of a single char, because an accented letter takes more than one
// byte in UTF-8.
std::string repeatString(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(StructureValidator, Sizes)
{
    EXPECT_EQ(messageOf([] { validate({}); }), "el entrenamiento necesita al menos un paso");
    LocalStructure s;
    s.items.assign(200, LocalItem::step(timedStep(60)));
    EXPECT_EQ(messageOf([&] { validate(s); }), "");
    // The added step has a negative duration, yet the message is about the size: the number of
    // items is checked before any of them is looked at.
    s.items.push_back(LocalItem::step(timedStep(-1)));
    EXPECT_EQ(messageOf([&] { validate(s); }), "un entrenamiento tiene como máximo 200 elementos y este tiene 201");
}

TEST(StructureValidator, Repeats)
{
    const std::string times = "una repetición se hace de 1 a 100 veces";
    const std::string steps = "una repetición contiene de 1 a 50 pasos";
    // Both limits are inclusive: 100 times and 50 steps pass, while 101 and 51 do not.
    EXPECT_EQ(messageOf([] { validateRepeat(100, 50); }), "");
    EXPECT_EQ(messageOf([] { validateRepeat(1, 1); }), "");
    EXPECT_EQ(messageOf([] { validateRepeat(101, 5); }), times);
    EXPECT_EQ(messageOf([] { validateRepeat(0, 5); }), times);
    // With both values wrong, the number of times is the one reported.
    EXPECT_EQ(messageOf([] { validateRepeat(0, 0); }), times);
    EXPECT_EQ(messageOf([] { validateRepeat(3, 51); }), steps);
    EXPECT_EQ(messageOf([] { validateRepeat(3, 0); }), steps);
}

TEST(StructureValidator, StepRules)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::string duration = "la duración debe ser mayor que 0";
    const std::string target = "un objetivo necesita un mínimo de 0 o más y un máximo mayor que 0";
    const std::string rpe = "un objetivo de RPE va de 1 a 10";
    // The flag picks 600 s or 1000 m as the length, which lets a ramp on distance be tested.
    // Within this lambda its name hides the timedStep function.
    auto rampStep = [](std::optional<Target> t, bool timedStep, double from, double to) {
        LocalStep s{.kind = StepKind::work, .target = std::move(t), .ramp = Ramp{from, to}};
        if (timedStep)
            s.duration_s = 600;
        else
            s.distance_m = 1000;
        return s;
    };
    // Valid on its own, so the ramp rows that use it can fail only because of the ramp or its
    // length.
    const Target power{TargetType::power, 0, 100, "pct_ftp"};
    auto cadence = [](double lo, double hi) {
        auto s = timedStep(60);
        s.cadence = CadenceRange{lo, hi};
        return s;
    };
    auto named = [](std::string name, std::string notes) {
        auto s = timedStep(60);
        s.name = std::move(name);
        s.notes = std::move(notes);
        return s;
    };
    const std::string combining = "e\xCC\x81"; // a letter plus a combining acute accent

    // Rows with two faults fix which message comes first: a bad duration before the clash of two
    // lengths, and a wrong unit before a minimum above the maximum, as in 300 to 250 bpm. A change
    // in the order of the checks fails here even if the same steps are still refused.
    const struct {
        // Printed when the row fails, since the loop would not otherwise show which case it was.
        const char *name;
        // Apart from the rows with two faults, a refused step breaks a single rule, so its message
        // names that rule.
        LocalStep step;
        // Empty for a step that must pass.
        std::string message;
    } rows[] = {
        {"open free step", {.kind = StepKind::free}, ""},
        {"open work step", {.kind = StepKind::work}, "un paso necesita una duración o una distancia (solo un paso libre puede quedar abierto)"},
        {"zero duration", timedStep(0), duration},
        {"negative duration", timedStep(-30), duration},
        {"NaN duration", timedStep(std::nan("")), duration},
        {"infinite duration", timedStep(inf), duration},
        {"negative duration before both lengths", {.kind = StepKind::work, .duration_s = -5, .distance_m = 1000}, duration},
        {"zero distance", {.kind = StepKind::work, .distance_m = 0}, "la distancia debe ser mayor que 0"},
        {"both lengths", {.kind = StepKind::work, .duration_s = 5, .distance_m = 1000}, "un paso tiene una duración o una distancia, no ambas"},
        {"target 0-0", withTarget(TargetType::power, 0, 0, "w"), target},
        {"target -0 to 100", withTarget(TargetType::power, -0.0, 100, "w"), ""},
        {"target negative lo", withTarget(TargetType::power, -1, 100, "w"), target},
        {"target infinite hi", withTarget(TargetType::power, 1, inf, "w"), target},
        {"power 300-250 W", withTarget(TargetType::power, 300, 250, "w"), "el mínimo del objetivo no puede superar el máximo"},
        {"power in bpm", withTarget(TargetType::power, 300, 250, "bpm"), "la unidad 'bpm' no corresponde a un objetivo de tipo power"},
        {"power in rpm", withTarget(TargetType::power, 1, 2, "rpm"), "la unidad 'rpm' no corresponde a un objetivo de tipo power"},
        {"unit is case-sensitive", withTarget(TargetType::power, 1, 2, "W"), "la unidad 'W' no corresponde a un objetivo de tipo power"},
        {"every unit of the table", withTarget(TargetType::css, 1, 2, "s_per_100m"), ""},
        {"rpe 1-10", withTarget(TargetType::rpe, 1, 10, "rpe"), ""},
        {"rpe 6-6", withTarget(TargetType::rpe, 6, 6, "rpe"), ""},
        {"rpe 0.5-3", withTarget(TargetType::rpe, 0.5, 3, "rpe"), rpe},
        {"rpe 5-11", withTarget(TargetType::rpe, 5, 11, "rpe"), rpe},
        {"cadence 0-90", cadence(0, 90), "la cadencia debe ser mayor que 0"},
        {"cadence 95-85", cadence(95, 85), "el mínimo de cadencia no puede superar el máximo"},
        {"cadence 85-85", cadence(85, 85), ""},
        {"name of 200", named(repeatString("ñ", 200), ""), ""},
        {"name of 201", named(repeatString("a", 201), ""), "el nombre de un paso tiene como máximo 200 caracteres"},
        {"name of 150 accented letters", named(repeatString(combining, 150), ""), "el nombre de un paso tiene como máximo 200 caracteres"},
        {"notes of 2000", named("", repeatString("é", 2000)), ""},
        {"notes of 2001", named("", repeatString("a", 2001)), "las notas de un paso tienen como máximo 2000 caracteres"},
        {"ramp on hr target", rampStep(Target{TargetType::hr, 100, 150, "bpm"}, true, 0, 100), "una rampa necesita un objetivo de potencia"},
        {"ramp without target", rampStep(std::nullopt, true, 0, 100), "una rampa necesita un objetivo de potencia"},
        {"ramp on distance", rampStep(power, false, 0, 100), "una rampa necesita una duración"},
        {"ramp 0-0", rampStep(power, true, 0, 0), "una rampa va entre valores de 0 o más"},
        {"ramp negative", rampStep(power, true, -1, 100), "una rampa va entre valores de 0 o más"},
        {"ramp 0-100", rampStep(power, true, 0, 100), ""},
        {"ramp outside target", rampStep(power, true, 300, 400), ""},
    };
    // Some passing rows mark the edges. Minus zero counts as 0 in a target. Length is counted in
    // code points: 200 letters ñ pass, but 150 letters with a separate accent are 300 and fail. A
    // ramp may start from 0, though not run from 0 to 0, and it may lie outside its target, as 300
    // to 400 does against 0 to 100.
    for (const auto &row : rows)
        EXPECT_EQ(messageOf([&] { validateStep(row.step); }), row.message) << row.name;
}

TEST(StructureValidator, ReportsTheTopLevelPosition)
{
    // The fault is in the fourth step of the repeat, but the position given is that of the repeat
    // in the outer list, counted from 1. The last item is invalid too and goes unmentioned,
    // because validation stops at the first error.
    LocalStructure s{{LocalItem::step(timedStep(60)), LocalItem::step(timedStep(60)),
                      LocalItem::repeat(2, {timedStep(60), timedStep(60), timedStep(60), timedStep(0)}), LocalItem::step(timedStep(-1))}};
    EXPECT_EQ(messageOf([&] { validate(s); }), "elemento 3: la duración debe ser mayor que 0");
    // The limits of the repeat itself are reported with the same position as a fault in one of its
    // steps.
    s.items[2] = LocalItem::repeat(0, {});
    EXPECT_EQ(messageOf([&] { validate(s); }), "elemento 3: una repetición se hace de 1 a 100 veces");
}

TEST(StructureValidator, UnitTable)
{
    EXPECT_EQ(unitsByType().size(), 5u);
    // Units are held as a set, so the order in which they are listed plays no part in the
    // comparison.
    EXPECT_EQ(unitsByType().at(TargetType::hr), (std::set<std::string>{"bpm", "pct_lthr", "pct_hr_max"}));
}

} // namespace
} // namespace taldo::core
