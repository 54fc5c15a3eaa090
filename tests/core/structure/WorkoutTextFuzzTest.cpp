/*
 * Feeds random texts to the parser and runs whatever it accepts through validation, estimate,
 * printing and compilation. One test glues arbitrary tokens together to look for crashes and
 * unexpected exceptions; the other builds plausible lines and also requires that enough of them
 * are read. Both pass through check, where a StructureError from the parser is a normal outcome
 * and any other exception escapes and fails the test.
 */
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutEstimate.h"
#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

#include <random>

namespace taldo::core {
namespace {

// Whatever is typed: either a StructureError, or a valid structure that
// prints back to itself and compiles. True when the text was read.
bool check(const std::string &text)
{
    LocalStructure s;
    try {
        s = WorkoutText::parse(text);
    } catch (const StructureError &) {
        return false;
    }
    EXPECT_NO_THROW(StructureValidator::validate(s)) << text;
    // The result is dropped on purpose: the call just has to return without throwing.
    WorkoutEstimate::estimate(s, 250);
    try {
        // Some valid structures cannot be written as text, such as a name containing '#'. They
        // count as read but skip the round trip.
        WorkoutText::checkRenderable(s);
    } catch (const StructureError &) {
        return true;
    }
    const auto printed = WorkoutText::render(s);
    // The second parse is caught separately so that a failure shows both the typed and the printed
    // text.
    try {
        EXPECT_EQ(WorkoutText::parse(printed), s) << text << "\n--- printed ---\n" << printed;
    } catch (const StructureError &e) {
        ADD_FAILURE() << text << "\n--- printed ---\n" << printed << "\n--- error ---\n" << e.text();
    }
    try {
        // The thresholds cover ftp, lthr and hr_max, so percentages of power and heart rate can be
        // resolved. A StructureError is tolerated here, and it also skips toTaldoStructure.
        TimelineCompiler::compile(s, Thresholds{.ftp_w = 250, .lthr = 170, .hr_max = 190}, LiveRules{}, "", "library", "");
        TimelineCompiler::toTaldoStructure(s);
    } catch (const StructureError &) {
    }
    return true;
}

TEST(WorkoutTextFuzz, TokenSoup)
{
    // The newline is listed three times to make multi-line texts more likely. "\xC3" is a UTF-8
    // lead byte without its continuation, so some texts are not valid UTF-8.
    const char *pieces[] = {
        "10'", "30\"", "1:30", "1:00:00", "5km", "800m", "open", "2min", "1h30min", "45 s", "0.5s", "1e3s", "200w",
        "88-94%", "60 - 95 %", "rampa", "ramp", "50-80%", "80-50w", "hr", "fc", "hrmax", "140-150", "85%", "bpm", "rpe",
        "7", "pace", "css", "s_per_km", "s_per_100m", "@90rpm", "@ 85-95", "free", "libre", "warmup", "rest",
        "cool-down", "work", "all-out", "erg", "sin-erg", "--", "//", "#", "3x", "(", ")", "/", "\n", "\n", "\n", " ",
        "\t", "\u00D7", "\u2019", "\u2033", "\u2013", "Ñandú", "x", "-", "0", "1e308", "\r\n", "\u2028", "\xC3",
    };
    // The fixed seed makes a failure repeatable, although the standard leaves the distributions'
    // algorithm open, so another library may produce other texts.
    std::mt19937 random(20251216);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            text += pieces[pick(random)];
            // About half the time no space follows, so tokens also run together, as in 10'200w.
            if (random() % 2)
                text += ' ';
        }
        check(text);
    }
}

TEST(WorkoutTextFuzz, ValidLinesRoundTrip)
{
    const char *lengths[] = {"10'", "30\"", "1:30", "1:00:05", "5km", "800m", "2.5min", "1h", "59.5s", "1500m"};
    const char *targets[] = {"", "200w", "88-94%", "rampa 50-80%", "ramp 300-150w", "hr 140-150", "fc 85%",
                             "hrmax 80-85%", "rpe 6", "pace 95%", "pace 270-300 s_per_km", "css 100%"};
    const char *words[] = {"", "@90", "@85-95rpm", "rest", "warmup", "free", "cooldown", "erg", "sin-erg", "all-out"};
    const char *tails[] = {"", "-- Bloque", "// notas -- con guiones", "-- Nombre // notas"};
    std::mt19937 random(4);
    int read = 0;
    auto any = [&](const auto &list) { return std::string(list[random() % std::size(list)]); };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < lines; ++i) {
            std::string line = any(lengths) + " " + any(targets) + " " + any(words) + " " + any(words);
            // An all-out step refuses other notes, so it gets no tail, which might carry some.
            if (line.find("all-out") == std::string::npos)
                line += " " + any(tails);
            if (random() % 4 == 0)
                line = "2x (" + line + ")";
            text += line + "\n";
        }
        // Adds 1 for a text that was read, because check returns a bool.
        read += check(text);
    }
    // Refused texts pass silently in check, so without this floor a parser that refused everything
    // would pass. More than half of the 2000 texts must be read.
    EXPECT_GT(read, 1000);
}

} // namespace
} // namespace taldo::core
