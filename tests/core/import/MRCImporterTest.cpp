/*
 * Checks how MRC and ERG course text becomes a workout: pairs of data points turn into steps,
 * header lines give the unit and name, and cues turn into step notes. The course helper wraps raw
 * lines in the section tags, MRCImporter::parse reads the result, and steps or mrcErrorOf exposes
 * the outcome for comparison. Failures are checked by full message and, where one line is to
 * blame, by its number. The later tests cover very long and damaged input.
 */
#include "core/import/MRCImporter.h"
#include "core/structure/StructureError.h"
#include "core/support/Text.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

// These are the exact texts the importer reports, so a change of wording there has to be repeated
// here.
const std::string badLine = "línea de datos no válida en el archivo";
const std::string noSegments = "el archivo no contiene segmentos en [COURSE DATA]";

std::string course(const std::string &data, const std::string &header = "", const std::string &cues = "")
{
    std::string out = "[COURSE HEADER]\n" + header + "[END COURSE HEADER]\n[COURSE DATA]\n" + data + "[END COURSE DATA]\n";
    if (!cues.empty())
        out += "[COURSE TEXT]\n" + cues + "[END COURSE TEXT]\n";
    return out;
}

// Works only for workouts made of plain steps, since the result of asStep is dereferenced for
// every item.
std::vector<LocalStep> steps(const ImportedWorkout &w)
{
    std::vector<LocalStep> out;
    for (const auto &item : w.structure.items)
        out.push_back(*item.asStep());
    return out;
}

// When parsing succeeds it returns an error reading "no error", so a missing failure shows up as a
// message mismatch in the calling test. Exceptions of other types pass through.
StructureError mrcErrorOf(const std::string &text, WorkoutOrigin origin = WorkoutOrigin::mrc)
{
    try {
        MRCImporter::parse(text, origin);
    } catch (const StructureError &e) {
        return e;
    }
    return StructureError("no error");
}

TEST(MRCImporter, JumpsMakeStepsWithoutRamps)
{
    // Points are minutes and power. The pair 0 to 5 lasts 300 s, the two points at minute 5 are a
    // jump that takes no time and makes no step, and 5 to 10 gives the second step. The first step
    // becomes the warm-up and the last the cool-down.
    const auto w = MRCImporter::parse(course("0 50\n5 50\n5 80\n10 80\n"), WorkoutOrigin::mrc);
    const auto s = steps(w);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].kind, StepKind::warmup);
    EXPECT_EQ(s[0].duration_s, 300);
    EXPECT_EQ(s[0].target, (Target{TargetType::power, 50, 50, "pct_ftp"}));
    EXPECT_FALSE(s[0].ramp);
    EXPECT_EQ(s[1].kind, StepKind::cooldown);
    EXPECT_EQ(s[1].target, (Target{TargetType::power, 80, 80, "pct_ftp"}));
    EXPECT_EQ(w.name, "Entrenamiento MRC");
    EXPECT_EQ(w.description, "");
    EXPECT_EQ(w.origin, WorkoutOrigin::mrc);
}

TEST(MRCImporter, SlopesAreRamps)
{
    auto s = steps(MRCImporter::parse(course("0 50\n10 100\n"), WorkoutOrigin::mrc));
    ASSERT_EQ(s.size(), 1u);
    // A lone step is both first and last, and is classed as work instead of warm-up or cool-down.
    EXPECT_EQ(s[0].kind, StepKind::work);
    EXPECT_EQ(s[0].duration_s, 600);
    EXPECT_EQ(s[0].target, (Target{TargetType::power, 50, 100, "pct_ftp"}));
    EXPECT_EQ(s[0].ramp, (Ramp{50, 100}));
    s = steps(MRCImporter::parse(course("0 100\n10 50\n"), WorkoutOrigin::mrc));
    // The target is ordered low to high whatever the slope; only the ramp keeps the direction,
    // here from 100 down to 50.
    EXPECT_EQ(s[0].target, (Target{TargetType::power, 50, 100, "pct_ftp"}));
    EXPECT_EQ(s[0].ramp, (Ramp{100, 50}));
}

TEST(MRCImporter, DurationsRoundToHundredths)
{
    const auto s = steps(MRCImporter::parse(course("0 50\n0.3333 50\n0.5833 60\n1 60\n"), WorkoutOrigin::mrc));
    ASSERT_EQ(s.size(), 3u);
    // 0.3333 min is 19.998 s, which rounds to 20.00; the next step lasts 0.25 min, or 15 s.
    EXPECT_EQ(s[0].duration_s, 20);
    EXPECT_EQ(s[1].duration_s, 15);
    EXPECT_EQ(s[1].kind, StepKind::work);
}

TEST(MRCImporter, Units)
{
    struct Row {
        const char *name;
        WorkoutOrigin origin;
        std::string header;
        std::string unit;
    };
    // A unit in the header wins over the default of the origin and is read in any case. MINUTES
    // alone names no power unit, so the default stays.
    const Row rows[] = {
        {"erg defaults to watts", WorkoutOrigin::erg, "", "w"},
        {"mrc defaults to percent", WorkoutOrigin::mrc, "", "pct_ftp"},
        {"MINUTES WATTS in mrc", WorkoutOrigin::mrc, "MINUTES WATTS\n", "w"},
        {"MINUTES PERCENT in erg", WorkoutOrigin::erg, "minutes percent\n", "pct_ftp"},
        {"MINUTES alone keeps the default", WorkoutOrigin::erg, "MINUTES\n", "w"},
    };
    for (const auto &row : rows) {
        const auto s = steps(MRCImporter::parse(course("0 150\n10 150\n", row.header), row.origin));
        EXPECT_EQ(s[0].target->unit, row.unit) << row.name;
    }
}

TEST(MRCImporter, DataLinesAndTheirNumbers)
{
    // A comma, a tab or spaces may separate the two numbers, and anything after the second is
    // ignored.
    EXPECT_EQ(steps(MRCImporter::parse(course("0, 50\n5,\t80  extra\n"), WorkoutOrigin::mrc))[0].duration_s, 300);
    // A semicolon is no separator, negative numbers are refused for both time and power, and
    // hexadecimal is not accepted as a number.
    for (const char *line : {"5;80", "abc 80", "-1 50", "5", "5 -2", "0x10 5"}) {
        // Lines: 1 header, 2 end header, 3 data, 4 blank, 5 the bad one.
        const auto e = mrcErrorOf(std::string("[COURSE HEADER]\n[END COURSE HEADER]\r\n[COURSE DATA]\n\n") + line + "\n");
        EXPECT_EQ(e.message(), badLine) << line;
        // The blank line counts although it holds no data, and the \r\n earlier counts as a single
        // break, which puts the bad line fifth.
        EXPECT_EQ(e.line(), 5) << line;
    }
}

TEST(MRCImporter, NoSegments)
{
    EXPECT_EQ(mrcErrorOf(course("0 50\n")).message(), noSegments);
    // No single line is at fault when segments are missing, so the error carries no line number.
    EXPECT_FALSE(mrcErrorOf(course("0 50\n")).line());
    EXPECT_EQ(mrcErrorOf("[COURSE HEADER]\nDESCRIPTION = x\n").message(), noSegments);
    // The first pair takes no time and the second runs backwards from minute 5 to 2. Neither is a
    // bad line, but neither yields a segment.
    EXPECT_EQ(mrcErrorOf(course("5 50\n5 60\n2 70\n")).message(), noSegments);
}

TEST(MRCImporter, CuesBecomeNotes)
{
    const auto s = steps(MRCImporter::parse(
        course("0 50\n5 50\n5 80\n10 80\n", "", "300 \"Arriba\"\n10 \"Uno\"\n20 \"Dos \"citado\"\"\n600 \"Fin\"\nx \"no\"\n"
                                                "sin comillas\n"),
        WorkoutOrigin::mrc));
    // Cue times are in seconds and need not be in order. The text runs from the first quote to the
    // last, so inner quotes survive. Lines without a number or without quotes are skipped, unlike
    // bad data lines.
    EXPECT_EQ(s[0].notes, "Uno \xC2\xB7 Dos \"citado\"");
    // A cue at 300 s, on the border between the steps, belongs to the one that starts there, while
    // a cue at the very end, 600 s, stays with the last step.
    EXPECT_EQ(s[1].notes, "Arriba \xC2\xB7 Fin");
}

TEST(MRCImporter, ByteOrderMarksAndLineBreaks)
{
    const std::string plain = course("0 50\n10 60\n", "DESCRIPTION = Rampa suave\n");
    // Two byte order marks in a row must both be skipped, or the first section tag would not
    // match.
    std::string crlf = "\xEF\xBB\xBF\xEF\xBB\xBF";
    for (const char c : plain)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(MRCImporter::parse(crlf, WorkoutOrigin::mrc), MRCImporter::parse(plain, WorkoutOrigin::mrc));
    // NEL, LS, PS, VT and FF split lines too.
    const auto e = mrcErrorOf("[COURSE DATA]\xC2\x85" "0 50\xE2\x80\xA8" "1 50\xE2\x80\xA9\x0B\x0C" "bad\n");
    EXPECT_EQ(e.line(), 6);
}

TEST(MRCImporter, Names)
{
    auto w = MRCImporter::parse(course("0 50\n10 60\n", "FILE NAME = Sweet Spot.erg\nDESCRIPTION = Tres bloques\n"),
                                WorkoutOrigin::erg);
    // The file name is preferred and loses its extension; the description is used as the name only
    // without one, and a default that depends on the origin comes last.
    EXPECT_EQ(w.name, "Sweet Spot");
    EXPECT_EQ(w.description, "Tres bloques");
    w = MRCImporter::parse(course("0 50\n10 60\n", "description=Solo descripción\n"), WorkoutOrigin::erg);
    EXPECT_EQ(w.name, "Solo descripción");
    w = MRCImporter::parse(course("0 50\n10 60\n"), WorkoutOrigin::erg);
    EXPECT_EQ(w.name, "Entrenamiento ERG");
    EXPECT_EQ(w.origin, WorkoutOrigin::erg);
}

TEST(MRCImporter, ValidatorVerdictIsPassedOn)
{
    // 201 segments exceed the item limit.
    std::string data;
    // The loop writes 202 points, which make 201 segments, one over the limit.
    for (int i = 0; i <= 201; ++i)
        data += std::to_string(i) + " 50\n";
    EXPECT_NE(mrcErrorOf(course(data)).message().find("200"), std::string::npos);
}

// A file past the item limit is refused with its real number of segments:
// the rest is only counted, with its data lines still checked, and its cues
// are never matched.
TEST(MRCImporter, PastTheItemLimitSegmentsAreCounted)
{
    // Interval files as training software writes them: a warm-up ramp, then
    // blocks of a few minutes held at one power, joined by vertical jumps.
    const auto intervals = [](int segments) {
        std::string data = "0.00\t100\n10.00\t180\n";
        double minute = 10;
        // The ramp is segment one, and each pass adds one held block as two points. Its first
        // point shares the minute where the previous block ended, so the jump between them adds no
        // segment and the total equals the argument.
        for (int i = 1; i < segments; ++i) {
            data += std::to_string(minute) + "\t" + (i % 2 ? "280" : "140") + "\n";
            minute += 2.5;
            data += std::to_string(minute) + "\t" + (i % 2 ? "280" : "140") + "\n";
        }
        return course(data, "VERSION = 2\nUNITS = ENGLISH\nMINUTES WATTS\n", "600\t\"Primer bloque\"\n");
    };
    for (const int segments : {201, 262, 348}) {
        const auto e = mrcErrorOf(intervals(segments), WorkoutOrigin::erg);
        EXPECT_EQ(e.message(),
                  "un entrenamiento tiene como máximo 200 elementos y este tiene " + std::to_string(segments));
        EXPECT_FALSE(e.line());
    }
    // Exactly 200 is still accepted, which fixes the limit as inclusive.
    EXPECT_EQ(MRCImporter::parse(intervals(200), WorkoutOrigin::erg).structure.items.size(), 200u);

    std::string data;
    std::string cues;
    // 400,000 points one minute apart make 399,999 segments, with one cue for each point.
    for (int i = 0; i < 400'000; ++i) {
        data += std::to_string(i) + " 50\n";
        cues += std::to_string(i * 60) + " \"a\"\n";
    }
    EXPECT_EQ(mrcErrorOf(course(data, "", cues)).message(),
              "un entrenamiento tiene como máximo 200 elementos y este tiene 399999");
    // A bad data line comes first, wherever it is.
    const auto bad = mrcErrorOf(course(data.substr(0, data.find("300000 50")) + "bad\n"));
    EXPECT_EQ(bad.message(), badLine);
    EXPECT_EQ(bad.line(), 300'000 + 4);
}

// Cues are matched once the segments are known, wherever their section is;
// a step's notes past their limit are refused as they were.
TEST(MRCImporter, CuesBeforeTheDataAndTooManyOfThem)
{
    const auto w = MRCImporter::parse("[COURSE TEXT]\n30 \"Antes\"\n[END COURSE TEXT]\n" + course("0 50\n1 60\n"),
                                      WorkoutOrigin::mrc);
    EXPECT_EQ(steps(w)[0].notes, "Antes");
    std::string cues;
    // 5000 one-letter cues joined by three-character separators give 19,997 characters, far over
    // the limit of 2000.
    for (int i = 0; i < 5000; ++i)
        cues += "10 \"a\"\n";
    EXPECT_EQ(mrcErrorOf(course("0 50\n1 60\n", "", cues)).message(),
              "elemento 1: las notas de un paso tienen como máximo 2000 caracteres");
    // 500 cues of one character: 500 + 3 × 499 = 1997 characters, still accepted.
    const auto kept = steps(MRCImporter::parse(course("0 50\n1 60\n", "", cues.substr(0, 500 * 7)), WorkoutOrigin::mrc));
    // Length is counted in code points, because the middle dot takes two bytes. One more cue would
    // give 501 + 3 × 500 = 2001 and be refused, so 500 is the most that fits.
    EXPECT_EQ(text::codePointCount(*kept[0].notes), 1997u);
}

// Every cut and every single-byte change of a real file reads or fails with
// a StructureError.
TEST(MRCImporter, DamagedFilesFailCleanly)
{
    const std::string good = course("0 50\n5 50\n5 80\n10 80\n", "FILE NAME = a.mrc\nMINUTES PERCENT\n",
                                    "30 \"Uno\"\n");
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Besides characters with a meaning in the format, 0xC2 and 0xE2 are tried because they
        // start the multi-byte line breaks and here are followed by the wrong bytes.
        for (const char c : {'\0', '\n', '"', '[', '-', '\xC2', '\xE2'}) {
            std::string damaged = good;
            damaged[at] = c;
            // Only StructureError is caught, so any other exception escapes and fails the test.
            try {
                MRCImporter::parse(damaged, WorkoutOrigin::mrc);
            } catch (const StructureError &) {
            }
        }
        try {
            MRCImporter::parse(good.substr(0, at), WorkoutOrigin::erg);
        } catch (const StructureError &) {
        }
    }
}

} // namespace
} // namespace taldo::core
