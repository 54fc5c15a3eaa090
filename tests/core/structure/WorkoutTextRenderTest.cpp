/*
 * Pins down the text form of a workout structure, from the exact characters written for each kind
 * of step to the guarantee that parsing this text gives the structure back. A table compares
 * single steps with their expected text, and further tests cover repeat blocks and the texts that
 * cannot be written at all. The round-trip tests render and then parse, comparing whole structures
 * with ==, so any digit lost in printing shows up as a difference. Names and notes must pass
 * checkRenderable before rendering, because '#', '//' and line breaks have a meaning in the text.
 */
#include "core/structure/WorkoutText.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core {
namespace {

// Builds a work step that has a duration and at most a target, leaving the other fields at their
// defaults, so a row shows only what it is about.
LocalStep timed(double s, std::optional<Target> t = std::nullopt)
{
    return {.kind = StepKind::work, .duration_s = s, .target = std::move(t)};
}

// Wraps the step as the sole item of a structure, since render takes whole structures.
std::string renderStep(const LocalStep &s) { return WorkoutText::render({{LocalItem::step(s)}}); }

TEST(WorkoutTextRender, Steps)
{
    const std::string allOut(WorkoutText::allOutNote);
    // Rows are grouped by what they vary. Whole minutes print as 10', times under a minute as 45",
    // and the rest as minutes:seconds without hours, so 3725 s is 62 minutes and 5 seconds,
    // "62:05". Work steps carry no kind word, and a step with neither duration nor distance prints
    // "open". A ramp is written only beside a power target: the heart rate row drops its ramp, and
    // so does the row without a target. Numbers never use an exponent, and -0.0 loses its sign.
    // Notes equal to allOutNote become the word all-out instead of a // comment.
    const struct {
        LocalStep step;
        std::string text;
    } rows[] = {
        {timed(600, Target{TargetType::power, 200, 200, "w"}), "10' 200w"},
        {timed(90, Target{TargetType::power, 88, 94, "pct_ftp"}), "1:30 88-94%"},
        {timed(45), "45\""},
        {timed(3600), "60'"},
        {timed(5400), "90'"},
        {timed(65), "1:05"},
        {timed(90.5), "1:30.5"},
        {timed(3605), "60:05"},
        {timed(3725), "62:05"},
        {timed(0.5), "0.5\""},
        {timed(59.5), "59.5\""},
        {timed(0.00001), "0.00001\""},
        {{.kind = StepKind::work, .distance_m = 5000}, "5km"},
        {{.kind = StepKind::work, .distance_m = 1500}, "1500m"},
        {{.kind = StepKind::rest, .distance_m = 800}, "800m rest"},
        {{.kind = StepKind::free}, "open free"},
        {{.kind = StepKind::warmup,
          .duration_s = 600,
          .target = Target{TargetType::power, 50, 75, "pct_ftp"},
          .ramp = Ramp{50, 75},
          .cadence = CadenceRange{85, 95},
          .name = "Calentamiento"},
         "10' rampa 50-75% @85-95rpm warmup -- Calentamiento"},
        {{.kind = StepKind::work, .duration_s = 600, .target = Target{TargetType::power, 60, 60, "w"}, .ramp = Ramp{60, 60}},
         "10' rampa 60-60w"},
        {{.kind = StepKind::work, .duration_s = 600, .target = Target{TargetType::power, 200, 200, "w"}, .notes = "suave", .control = Control::free},
         "10' 200w sin-erg // suave"},
        {{.kind = StepKind::work, .duration_s = 60, .notes = allOut, .control = Control::erg}, "1' all-out erg"},
        {timed(60, Target{TargetType::hr, 140, 150, "bpm"}), "1' hr 140-150"},
        {timed(60, Target{TargetType::hr, 85, 90, "pct_lthr"}), "1' hr 85-90%"},
        {timed(60, Target{TargetType::hr, 80, 80, "pct_hr_max"}), "1' hrmax 80%"},
        {timed(60, Target{TargetType::rpe, 7, 7, "rpe"}), "1' rpe 7"},
        {timed(60, Target{TargetType::pace, 95, 100, "pct_threshold_speed"}), "1' pace 95-100%"},
        {timed(60, Target{TargetType::pace, 270, 300, "s_per_km"}), "1' pace 270-300 s_per_km"},
        {timed(60, Target{TargetType::css, 100, 100, "pct_css_speed"}), "1' css 100%"},
        {timed(60, Target{TargetType::css, 90, 95, "s_per_100m"}), "1' css 90-95 s_per_100m"},
        {{.kind = StepKind::work, .duration_s = 60, .target = Target{TargetType::hr, 1, 2, "bpm"}, .ramp = Ramp{1, 2}}, "1' hr 1-2"},
        {{.kind = StepKind::work, .duration_s = 60, .ramp = Ramp{1, 2}}, "1'"},
        {timed(60, Target{TargetType::power, 2.5, 1e20, "w"}), "1' 2.5-100000000000000000000w"},
        {timed(60, Target{TargetType::power, -0.0, 1e-7, "w"}), "1' 0-0.0000001w"},
    };
    // A row that differs does not stop the loop, so one run reports every mismatch.
    for (const auto &row : rows)
        EXPECT_EQ(renderStep(row.step), row.text);
}

TEST(WorkoutTextRender, RepeatsAsBlocks)
{
    const LocalStructure s{{LocalItem::step(timed(600)),
                            LocalItem::repeat(3, {timed(240, Target{TargetType::power, 105, 105, "pct_ftp"}),
                                                  timed(120, Target{TargetType::power, 50, 50, "pct_ftp"})})}};
    // The steps of a repeat stand on their own lines, indented by two spaces, between "3x (" and a
    // closing parenthesis. There is no newline after the last line, and an empty structure gives
    // empty text.
    EXPECT_EQ(WorkoutText::render(s), "10'\n3x (\n  4' 105%\n  2' 50%\n)");
    EXPECT_EQ(WorkoutText::render({}), "");
}

TEST(WorkoutTextRender, CheckRenderable)
{
    // An empty argument leaves the optional field unset, so each case sets only the text it means
    // to test.
    auto named = [](std::string name, std::string notes) {
        LocalStep s = timed(60);
        if (!name.empty())
            s.name = std::move(name);
        if (!notes.empty())
            s.notes = std::move(notes);
        return s;
    };
    // Returns the error message, or an empty string when the structure is accepted.
    auto messageOf = [](const LocalStructure &s) -> std::string {
        try {
            WorkoutText::checkRenderable(s);
        } catch (const StructureError &e) {
            // The error comes from a structure and not from typed text, so it carries no line
            // number; the message names the element instead.
            EXPECT_EQ(e.line(), std::nullopt);
            return e.message();
        }
        return "";
    };
    const std::string name2 = "elemento 2: el nombre del paso no puede contener '#', '//' ni saltos de línea en el editor de texto";
    const std::string notes1 = "elemento 1: las notas del paso no pueden contener '#', '//' ni saltos de línea en el editor de texto";
    // A lone slash and a "--" inside a name or note are accepted, so the first item passes and the
    // second one is reported.
    EXPECT_EQ(messageOf({{LocalItem::step(named("ok -- /x", "a -- b")), LocalItem::step(named("a#b", ""))}}), name2);
    EXPECT_EQ(messageOf({{LocalItem::step(timed(1)), LocalItem::repeat(2, {timed(1), named("a//b", "")})}}), name2);
    // Both texts are bad here, and the name is the one reported.
    EXPECT_EQ(messageOf({{LocalItem::step(named("a\nb", "x#"))}}), "elemento 1: el nombre del paso no puede contener '#', '//' ni saltos de línea en el editor de texto");
    // Covers Unicode line breaks (U+0085, U+2028, U+2029) as well as the ASCII ones, because a
    // note has to stay on its line.
    for (const char *breakChar : {"\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029", "#", "//"})
        EXPECT_EQ(messageOf({{LocalItem::step(named("", std::string("a") + breakChar + "b"))}}), notes1) << breakChar;
    EXPECT_EQ(messageOf({{LocalItem::step(named("a/b\tc", "d/e"))}}), "");
}

// Demands strict equality after render and parse. The first two calls stand outside the try, so an
// exception from them ends the test, while a parse error is recorded together with the text that
// caused it.
void expectRoundTrip(const LocalStructure &s)
{
    StructureValidator::validate(s);
    WorkoutText::checkRenderable(s);
    const auto text = WorkoutText::render(s);
    try {
        EXPECT_EQ(WorkoutText::parse(text), s) << text;
    } catch (const StructureError &e) {
        ADD_FAILURE() << text << " -> " << e.text();
    }
}

TEST(WorkoutTextRender, PrintThenParseGivesTheSameStructure)
{
    // The largest and the smallest positive double, the extremes that the printed digits must
    // still identify exactly.
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Chosen where printing could lose precision. Near 7.2e16 neighbouring doubles are 8 apart, so
    // 7.2e16 + 8 is the very next value and must come back with its 8 seconds. 59.99999999999999
    // must not be rounded up to a minute.
    std::vector<LocalStep> steps{
        timed(1e12),
        timed(1e300),
        timed(max),
        timed(tiny),
        timed(0.1 + 0.2),
        timed(60.000000001),
        timed(7.2e16 + 8),
        timed(123456789.123),
        timed(59.99999999999999),
        {.kind = StepKind::work, .distance_m = 1e300},
        {.kind = StepKind::work, .distance_m = 0.001},
        {.kind = StepKind::work, .distance_m = 123000},
        {.kind = StepKind::cooldown, .distance_m = 999.5},
        timed(60, Target{TargetType::power, 1e-300, max, "w"}),
        timed(60, Target{TargetType::power, 0.1, 0.30000000000000004, "pct_ftp"}),
        timed(60, Target{TargetType::hr, 0, 1e-5, "pct_hr_max"}),
        timed(60, Target{TargetType::rpe, 1.5, 9.75, "rpe"}),
        timed(60, Target{TargetType::css, 1, 2, "s_per_100m"}),
        {.kind = StepKind::warmup, .duration_s = 1e-3, .target = Target{TargetType::power, 0, 1e-5, "w"}, .ramp = Ramp{1e-5, 0}},
        {.kind = StepKind::work, .duration_s = 90, .cadence = CadenceRange{1e-9, 1e30}, .name = "  ñandú -- x ", .control = Control::erg},
        {.kind = StepKind::rest, .duration_s = 90, .name = "Zona 2 / fácil", .notes = "respira -- suelta"},
        {.kind = StepKind::free, .notes = std::string(WorkoutText::allOutNote)},
        {.kind = StepKind::free, .duration_s = 30},
    };
    for (const auto &step : steps) {
        // Spaces around a name do not survive the text, so the expected copy is trimmed: "  ñandú
        // -- x " comes back as "ñandú -- x".
        auto expected = step;
        if (expected.name)
            expected.name = std::string(text::trimmed(*expected.name));
        LocalStructure s{{LocalItem::step(step)}};
        const auto text = WorkoutText::render(s);
        try {
            EXPECT_EQ(WorkoutText::parse(text), (LocalStructure{{LocalItem::step(expected)}})) << text;
        } catch (const StructureError &e) {
            ADD_FAILURE() << text << " -> " << e.text();
        }
        // Named steps are left out because the strict check compares against the untrimmed name.
        if (!step.name)
            expectRoundTrip(s);
    }
    // A full-size block, 100 rounds of 50 steps, followed by a step outside it, which shows that
    // the parser leaves the block at the right place.
    expectRoundTrip({{LocalItem::repeat(100, std::vector<LocalStep>(50, timed(30.25))), LocalItem::step(timed(1))}});
}

TEST(WorkoutTextRender, RampTargetComesBackAsTheParserWritesIt)
{
    // The target 0-100 disagrees with the ramp 90 to 40. Only the ramp reaches the text, so the
    // target's own range is lost.
    const LocalStep step{.kind = StepKind::work, .duration_s = 600, .target = Target{TargetType::power, 0, 100, "pct_ftp"}, .ramp = Ramp{90, 40}};
    auto expected = step;
    // The parser rebuilds the target from the ramp with the lower end first, 40-90, while the ramp
    // itself keeps its falling direction.
    expected.target = Target{TargetType::power, 40, 90, "pct_ftp"};
    EXPECT_EQ(WorkoutText::parse(renderStep(step)), (LocalStructure{{LocalItem::step(expected)}}));
}

} // namespace
} // namespace taldo::core
