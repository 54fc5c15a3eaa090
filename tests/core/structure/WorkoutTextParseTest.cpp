/*
 * Pins down the workout text language: which spellings are accepted, what structure they give, and
 * the exact message and line of a refusal. Accepted rows compare whole steps, targets or
 * structures against values built by small helpers, so a field that should have stayed unset also
 * fails the test. Later tests cover the size limits, how long words are quoted, and numbers too
 * large or too small for a double. New rows should keep the message and line exact, since both are
 * compared.
 */
#include "core/structure/WorkoutText.h"

#include "core/structure/StructureError.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

// Begins with the closing quote because the tests put an opening quote and the offending word in
// front of it.
const std::string kLengthHelp = "' no es una duración ni una distancia (10', 30\", 1:30, 1h, 5km, 800m, open)";

// Builds an expected step; fields not passed here keep their defaults, so comparing whole steps
// also catches a name, note or control that appears unasked.
LocalStep step(StepKind kind, std::optional<double> seconds, std::optional<double> metres = std::nullopt,
               std::optional<Target> target = std::nullopt)
{
    return {.kind = kind, .duration_s = seconds, .distance_m = metres, .target = std::move(target)};
}

Target power(double lo, double hi, std::string unit = "pct_ftp") { return {TargetType::power, lo, hi, std::move(unit)}; }

// Reads a text that must hold exactly one plain step. EXPECT_EQ does not stop the function, so the
// explicit check returns a default step instead of indexing an empty list or treating a repeat as
// a step.
LocalStep only(std::string_view text)
{
    const auto s = WorkoutText::parse(text);
    EXPECT_EQ(s.items.size(), 1u) << text;
    if (s.items.size() != 1 || s.items[0].isRepeat())
        return {};
    return *s.items[0].asStep();
}

// Returns the refusal for a text that must not parse. If it does parse, the failure is recorded
// and a blank error returned, so the remaining rows still run.
StructureError errorOf(std::string_view text)
{
    try {
        WorkoutText::parse(text);
    } catch (const StructureError &e) {
        return e;
    }
    ADD_FAILURE() << "no error for: " << text;
    return StructureError("");
}

TEST(WorkoutTextParse, Lengths)
{
    // A bare length gives a work step, whereas open gives a free step with no length. Colon parts
    // are simply added up, so 1:75 is 60 + 75 = 135 s and 1:30.5 is 90.5 s. When two kind words
    // appear the later one wins: "cool-down rest" is a rest and "rest work" is work.
    const struct {
        const char *text;
        LocalStep expected;
    } rows[] = {
        {"10' 200w", step(StepKind::work, 600, {}, power(200, 200, "w"))},
        {"10 ' 200 W", step(StepKind::work, 600, {}, power(200, 200, "w"))},
        {"5km 75%", step(StepKind::work, {}, 5000, power(75, 75))},
        {"800m rest", step(StepKind::rest, {}, 800)},
        {"2min", step(StepKind::work, 120)},
        {"1.5km", step(StepKind::work, {}, 1500)},
        {"1:30 250w", step(StepKind::work, 90, {}, power(250, 250, "w"))},
        {"1:00:00 60%", step(StepKind::work, 3600, {}, power(60, 60))},
        {"1:75", step(StepKind::work, 135)},
        {"1:30.5", step(StepKind::work, 90.5)},
        {"30\"", step(StepKind::work, 30)},
        {"30\u2033", step(StepKind::work, 30)},
        {"10\u2019", step(StepKind::work, 600)},
        {"45s", step(StepKind::work, 45)},
        {"45sec", step(StepKind::work, 45)},
        {"45 sec", step(StepKind::work, 45)},
        {"5min", step(StepKind::work, 300)},
        {"1h", step(StepKind::work, 3600)},
        {"1h30min", step(StepKind::work, 5400)},
        {"1.5h", step(StepKind::work, 5400)},
        {"2'30\"", step(StepKind::work, 150)},
        {"open", step(StepKind::free, {})},
        {"open free", step(StepKind::free, {})},
        {"OPEN Libre", step(StepKind::free, {})},
        {"10' warm-up", step(StepKind::warmup, 600)},
        {"10' cool-down rest", step(StepKind::rest, 600)},
        {"5' rest work", step(StepKind::work, 300)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(only(row.text), row.expected) << row.text;
}

TEST(WorkoutTextParse, Targets)
{
    // The unit follows from how the value is written: after hr a plain number is bpm and a
    // percentage is pct_lthr, while hrmax gives pct_hr_max. Unit words are accepted in capitals
    // and stored in lower case.
    const struct {
        const char *text;
        Target target;
        // The target is ordered from low to high while the ramp keeps the written direction, so
        // "ramp 80-50%" has target 50 to 80 and ramp 80 to 50. A level ramp such as 60-60% is
        // still a ramp, and rows without the word must have none.
        std::optional<Ramp> ramp;
    } rows[] = {
        {"10' 60 - 95%", power(60, 95), {}},
        {"10' 60\u201395%", power(60, 95), {}},
        {"20' rampa 50-80%", power(50, 80), Ramp{50, 80}},
        {"20' ramp 80-50%", power(50, 80), Ramp{80, 50}},
        {"20' rampa 60-60%", power(60, 60), Ramp{60, 60}},
        {"20' rampa 150-250w", power(150, 250, "w"), Ramp{150, 250}},
        {"10' hr 140-150", {TargetType::hr, 140, 150, "bpm"}, {}},
        {"10' hr 140-150bpm", {TargetType::hr, 140, 150, "bpm"}, {}},
        {"10' hr 140 bpm", {TargetType::hr, 140, 140, "bpm"}, {}},
        {"10' fc 85-90%", {TargetType::hr, 85, 90, "pct_lthr"}, {}},
        {"10' hrmax 80%", {TargetType::hr, 80, 80, "pct_hr_max"}, {}},
        {"10' FCMAX 80 %", {TargetType::hr, 80, 80, "pct_hr_max"}, {}},
        {"10' rpe 6-7", {TargetType::rpe, 6, 7, "rpe"}, {}},
        {"10' pace 95-100%", {TargetType::pace, 95, 100, "pct_threshold_speed"}, {}},
        {"10' pace 270-300 s_per_km", {TargetType::pace, 270, 300, "s_per_km"}, {}},
        {"400m css 100%", {TargetType::css, 100, 100, "pct_css_speed"}, {}},
        {"400m css 90 S_PER_100M", {TargetType::css, 90, 90, "s_per_100m"}, {}},
        {"10' 2.5e2w", power(250, 250, "w"), {}},
    };
    for (const auto &row : rows) {
        const auto s = only(row.text);
        EXPECT_EQ(s.target, row.target) << row.text;
        EXPECT_EQ(s.ramp, row.ramp) << row.text;
    }
}

TEST(WorkoutTextParse, WordsCadenceControlNamesNotes)
{
    // A single cadence becomes a range with equal ends, and when two are written the later one
    // replaces the earlier.
    EXPECT_EQ(only("10' 90% @90rpm").cadence, (CadenceRange{90, 90}));
    EXPECT_EQ(only("10' 90% @ 90 rpm").cadence, (CadenceRange{90, 90}));
    EXPECT_EQ(only("10' 90% @85-95 @80").cadence, (CadenceRange{80, 80}));
    EXPECT_EQ(only("10' 90% @85-95").cadence, (CadenceRange{85, 95}));
    EXPECT_EQ(only("10' 200w erg").control, Control::erg);
    EXPECT_EQ(only("10' 200w sin-erg").control, Control::free);
    EXPECT_EQ(only("10' 200w no-erg").control, Control::free);
    // Of two contradictory control words, the later one decides.
    EXPECT_EQ(only("10' 200w erg sin-erg").control, Control::free);

    // Repeating the word must not write the note twice, and typing the same note by hand is
    // accepted although any other note on an all-out step is refused.
    const auto allOut = only("1' all-out allout");
    EXPECT_EQ(allOut.notes, std::string(WorkoutText::allOutNote));
    EXPECT_EQ(only(std::string("1' all-out // ") + std::string(WorkoutText::allOutNote)).notes,
              std::string(WorkoutText::allOutNote));

    const auto named = only("10' 65% -- Calentamiento // suave");
    EXPECT_EQ(named.name, "Calentamiento");
    EXPECT_EQ(named.notes, "suave");
    // The first -- starts the name and the // starts the notes, so further dashes belong to
    // whichever part they fall in.
    const auto dashes = only("10' 65% -- a -- B // c -- D");
    EXPECT_EQ(dashes.name, "a -- B");
    EXPECT_EQ(dashes.notes, "c -- D");
    // Blank names and notes are stored as absent, not as empty strings.
    const auto empty = only("10' 65% --   //  ");
    EXPECT_EQ(empty.name, std::nullopt);
    EXPECT_EQ(empty.notes, std::nullopt);
    EXPECT_EQ(only("10' 65% # comment").target, power(65, 65));
    // A # cuts off the rest of the line even inside a name.
    EXPECT_EQ(only("10' 65% -- uno # dos").name, "uno");
    // The trailing carriage return is what remains of a Windows line ending after splitting at the
    // newline.
    EXPECT_EQ(only("  10' 65%\r").duration_s, 600);
}

TEST(WorkoutTextParse, Repeats)
{
    const LocalStep on = step(StepKind::work, 240, {}, power(105, 105));
    const LocalStep off = step(StepKind::work, 120, {}, power(50, 50));
    // One structure for eight spellings: block or single line, with or without brackets, x, X or
    // the multiplication sign. Blank lines, comments and empty pieces between slashes are skipped,
    // including a piece holding just the wide space U+3000.
    const LocalStructure expected{{LocalItem::repeat(3, {on, off})}};
    for (const char *text : {"3x (\n  4' 105%\n  2' 50%\n)", "3 x(\n4' 105%\n2' 50%\n)", "3X (\n4' 105%\n\n# c\n2' 50%\n)",
                             "3\u00D7(\n4' 105%\n2' 50%\n)", "3x(4' 105% / 2' 50%)", "3x 4' 105% / 2' 50%",
                             "3x 4' 105% /  / 2' 50% /", "3x (4' 105% / \u3000 / 2' 50%)"})
        EXPECT_EQ(WorkoutText::parse(text), expected) << text;

    const auto mixed = WorkoutText::parse("10' 50%\n2x (\n1' 100%\n)\n5' 40%");
    // A repeat counts as one item however many steps it holds, so this text has three. The
    // assertion stops the test before items[1] is read.
    ASSERT_EQ(mixed.items.size(), 3u);
    EXPECT_TRUE(mixed.items[1].isRepeat());
}

TEST(WorkoutTextParse, Errors)
{
    const std::string oneTarget = "un paso tiene un solo objetivo";
    const std::string rampHelp = "una rampa va de una potencia a otra, por ejemplo rampa 60-95%";
    const std::string times = "una repetición se hace de 1 a 100 veces";
    const std::string steps = "una repetición contiene de 1 a 50 pasos";
    // A space ends the length, so 1h30min reads but "1h 30min" leaves 30min as an unknown word. A
    // count too big for 64 bits is not taken as a repeat and fails as a length. In a one-line
    // repeat each slash separates steps, so "// hard" yields an empty piece and then the step
    // "hard", which has no valid length.
    const struct {
        const char *text;
        // Where a text breaks two rules the message shows which is checked first: "200w hr abc"
        // complains about the value before the second target, and "0x" about the count before the
        // missing steps.
        std::string message;
        // Lines count from 1 and include blank and comment lines. A bad count, an empty repeat or
        // an unclosed one is reported at its opening line, while a bad step inside a block is
        // reported at its own. No value means the error concerns the whole text.
        std::optional<std::int64_t> line;
    } rows[] = {
        {"", "el entrenamiento necesita al menos un paso", {}},
        {"\n  \n# solo\n", "el entrenamiento necesita al menos un paso", {}},
        {"1:30:00:00 60%", "'1:30:00:00" + kLengthHelp, 1},
        {"30 200w", "'30" + kLengthHelp, 1},
        {"1h 30min", "no se entiende '30min'", 1},
        {"1h30", "'1h30" + kLengthHelp, 1},
        {"1h30m", "'1h30m" + kLengthHelp, 1},
        {"5mi", "'5mi" + kLengthHelp, 1},
        {"-1:30", "'-1:30" + kLengthHelp, 1},
        {"0x7f' 50%", "'0x7f'" + kLengthHelp, 1},
        {"inf' 50%", "'inf'" + kLengthHelp, 1},
        {"10' nan%", "no se entiende 'nan%'", 1},
        {"10' 1e999w", "no se entiende '1e999w'", 1},
        {"-5km", "la distancia debe ser mayor que 0", 1},
        {"open work 200w", "un paso necesita una duración o una distancia (solo un paso libre puede quedar abierto)", 1},
        {"-- solo nombre", "un paso necesita una duración o una distancia", 1},
        {"20' rampa 60%", rampHelp, 1},
        {"20' rampa 150-250", rampHelp, 1},
        {"20' rampa a-b%", rampHelp, 1},
        {"20' rampa", "falta el valor de 'rampa'", 1},
        {"10' hrmax 150", "'hrmax' lleva un porcentaje, por ejemplo hrmax 85-90%", 1},
        {"10' hr 1o0bpm", "'1o0' no es un valor ni un rango válido para hr", 1},
        {"10' fc 1-2-3", "'1-2-3' no es un valor ni un rango válido para fc", 1},
        {"10' rpe -5", "'-5' no es un valor ni un rango válido para rpe", 1},
        {"10' rpe 0-11", "un objetivo de RPE va de 1 a 10", 1},
        {"10' pace 270-300", "falta el valor de 'pace'", 1},
        {"10' pace 270 mph", "la unidad 'mph' no corresponde a un objetivo de tipo pace", 1},
        {"10' 200w hr 140", oneTarget, 1},
        {"10' hr 140 200w", oneTarget, 1},
        {"10' 200w hr abc", "'abc' no es un valor ni un rango válido para hr", 1},
        {"10' 90% @fast", "'fast' no es un valor ni un rango válido para cadencia", 1},
        {"10' 90% @0", "la cadencia debe ser mayor que 0", 1},
        {"10' 90% hr", "falta el valor de 'hr'", 1},
        {"10' 90% hola", "no se entiende 'hola'", 1},
        {"10' 9o%", "no se entiende '9o%'", 1},
        {"1' all-out // sprint", "un paso all-out no lleva otras notas", 1},
        {"10' 65% // a // b", "las notas no pueden contener '//'", 1},
        {")", "hay un ')' sin repetición abierta", 1},
        {"10' 50%\n\n3x (\n1' 90%\n", "la repetición no se cierra con ')'", 3},
        {"2x (\n3x (\n", "una repetición no puede contener otra repetición", 2},
        {"2x (\n3x 1' 50%\n)", "una repetición no puede contener otra repetición", 2},
        {"\n0x (\n1' 50%\n)", times, 2},
        {"101x (\n1' 50%\n)", times, 1},
        {"3x (\n)", steps, 1},
        {"3x ()", steps, 1},
        {"3x", steps, 1},
        {"0x", times, 1},
        {"99999999999999999999x (\n", "'99999999999999999999x" + kLengthHelp, 1},
        {"3x 1' 300w // hard / 1' 100w", "'hard" + kLengthHelp, 1},
        {"3x30s 200w", "'3x30s" + kLengthHelp, 1},
        {"3x (\n4' 105%\n2' 50% hola\n)", "no se entiende 'hola'", 3},
        {"\n\n\n\n10' 50% hola", "no se entiende 'hola'", 5},
        {"10' 50% -- ok\n1' 50%\n10' 0w", "un objetivo necesita un mínimo de 0 o más y un máximo mayor que 0", 3},
    };
    for (const auto &row : rows) {
        const auto e = errorOf(row.text);
        EXPECT_EQ(e.message(), row.message) << row.text;
        EXPECT_EQ(e.line(), row.line) << row.text;
    }
}

TEST(WorkoutTextParse, StructureLimitsHaveNoLine)
{
    // Every line is valid and there is one more than the 200 allowed, so no single line is at
    // fault.
    std::string text;
    for (int i = 0; i < 201; ++i)
        text += "1' 50%\n";
    const auto e = errorOf(text);
    EXPECT_EQ(e.message(), "un entrenamiento tiene como máximo 200 elementos y este tiene 201");
    EXPECT_EQ(e.line(), std::nullopt);
}

// A text past the item limit is refused with its real number of items: the
// rest is only counted, its lines still told apart but its steps not read.
// A repeat past its step limit is refused at once, as the whole text would be.
TEST(WorkoutTextParse, PastTheLimitsTheRestIsOnlyCounted)
{
    const std::string tooMany = "un entrenamiento tiene como máximo 200 elementos y este tiene ";
    const std::string tooLong = "una repetición contiene de 1 a 50 pasos";
    std::string steps;
    // Each line is 7 characters long including the newline, so substr(0, n * 7) below cuts out
    // exactly n whole steps.
    for (int i = 0; i < 300; ++i)
        steps += "1' 50%\n";
    std::string pieces = "3x 1' 50%";
    // Starting from the step already in the string, this makes 60 in a single repeat, above the
    // limit of 50.
    for (int i = 1; i < 60; ++i)
        pieces += " / 1' 50%";
    // Past 200 items an unreadable step still counts, so 300 steps plus "nada" make 301, and a
    // repeat adds one whatever it holds. Faults of form, such as a stray bracket, nesting, a
    // missing close or a bad count, are still reported there at their own line instead of the
    // total.
    const struct {
        std::string text;
        std::string message;
        std::optional<std::int64_t> line;
    } rows[] = {
        {steps + "nada\n", tooMany + "301", std::nullopt},
        {steps + "3x 1' 50% / nada\n2x (\n1' 50%\nnada\n)\n", tooMany + "302", std::nullopt},
        {steps.substr(0, 200 * 7) + "2x (\nnada\n)\n", tooMany + "201", std::nullopt},
        {steps + ")\n", "hay un ')' sin repetición abierta", 301},
        {steps + "2x (\n1' 50%\n", "la repetición no se cierra con ')'", 301},
        {steps + "2x (\n3x (\n", "una repetición no puede contener otra repetición", 302},
        {steps + "0x 1' 50%\n", "una repetición se hace de 1 a 100 veces", 301},
        {steps + pieces, tooLong, 301},
        {"3x (\n" + steps, tooLong, 1},
        {"\n2x (\n" + steps + ")\n", tooLong, 2},
        {"0x (\n" + steps, "una repetición se hace de 1 a 100 veces", 1},
        {pieces + " / nada", tooLong, 1},
        // Up to the limits nothing changes: the later error is the one reported.
        {"3x (\n" + steps.substr(0, 50 * 7) + "nada\n", "'nada" + kLengthHelp, 52},
        {steps.substr(0, 199 * 7) + "nada\n", "'nada" + kLengthHelp, 200},
    };
    for (const auto &row : rows) {
        const auto e = errorOf(row.text);
        // Prints just the end of the text, where the rows differ most. A row needs at least 40
        // characters, because a shorter one would wrap the unsigned subtraction and make substr
        // throw.
        EXPECT_EQ(e.message(), row.message) << row.text.substr(row.text.size() - 40);
        EXPECT_EQ(e.line(), row.line) << row.text.substr(row.text.size() - 40);
    }
    // Exactly at the limits the text reads.
    EXPECT_EQ(WorkoutText::parse(steps.substr(0, 200 * 7)).items.size(), 200u);
    // The steps number exactly 50, so a limit that was off by one would refuse this text.
    EXPECT_EQ(WorkoutText::parse("2x (\n" + steps.substr(0, 50 * 7) + ")").items[0].asRepeat()->steps.size(), 50u);
}

// An error quotes at most the first 40 characters of the word it is about,
// cut between characters and followed by "…", however long the word.
TEST(WorkoutTextParse, LongWordsAreQuotedByTheirBeginning)
{
    // The 40th character is the first ñ, which takes two bytes in UTF-8. Cutting at 40 bytes would
    // split it, so this tells counting characters from counting bytes.
    const std::string word = std::string(39, 'a') + "\u00F1\u00F1" + std::string(1'000'000, 'a');
    const std::string quoted = std::string(39, 'a') + "\u00F1\u2026";
    // The row with exactly 40 letters is quoted whole, with no ellipsis, which fixes the boundary.
    // The others reach the quoting through different messages: length, unknown word, value and
    // unit.
    const struct {
        std::string text;
        std::string message;
    } rows[] = {
        {word, "'" + quoted + kLengthHelp},
        {"10' " + word, "no se entiende '" + quoted + "'"},
        {"10' " + word + "w", "no se entiende '" + quoted + "'"},
        {"10' hr " + word, "'" + quoted + "' no es un valor ni un rango válido para hr"},
        {"10' pace 270-300 " + word, "la unidad '" + quoted + "' no corresponde a un objetivo de tipo pace"},
        {"10' " + std::string(40, 'b'), "no se entiende '" + std::string(40, 'b') + "'"},
    };
    for (const auto &row : rows) {
        const auto e = errorOf(row.text);
        EXPECT_EQ(e.message(), row.message) << row.message;
        EXPECT_EQ(e.line(), 1) << row.message;
    }
}

TEST(WorkoutTextParse, HugeValuesAreRefusedNotOverflowed)
{
    // Finite but absurd values are the validator's to judge; nothing overflows here.
    EXPECT_EQ(only("10' 1e300w").target, power(1e300, 1e300, "w"));
    EXPECT_EQ(only("1000000000000s").duration_s, 1e12);
    // 400 digits exceed the range of a double, yet the word still has the form of a length, so the
    // refusal is about the duration and not about an unknown word.
    EXPECT_EQ(errorOf(std::string(400, '9') + "h").message(), "la duración debe ser mayor que 0");
}

TEST(WorkoutTextParse, TinyValuesWithoutExponentAreNearZeroNotInfinite)
{
    // Written out in full, a number too small for a double rounds to zero.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // Zero is allowed as the lower end of a power range as long as the upper end is above 0.
    EXPECT_EQ(only("10' " + tiny + "-100%").target, power(0, 100));
    // The same rounding puts the lower end of an RPE range at 0, which is below its minimum of 1.
    EXPECT_EQ(errorOf("10' rpe " + tiny + "-5").message(), "un objetivo de RPE va de 1 a 10");
}

} // namespace
} // namespace taldo::core
