/*
 * Checks how workout files become a LocalStructure, and which message a refused file gives. The
 * input is either a fixture or a file built in memory: StepSpec values, mostly from timed() and
 * marker(), go through workoutFile() and FitWriter into bytes for FitWorkoutReader::read. Results
 * are compared as whole structures or by the fields of interest, and failures through
 * readerErrorOf(). Tests that alter finished bytes recompute the trailing CRC afterwards, so that
 * the checksum agrees with the changed content.
 */
#include "support/TestPaths.h"
#include "core/fit/FitCRC.h"
#include "core/fit/FitWorkoutReader.h"
#include "core/fit/FitWriter.h"
#include "core/structure/StructureError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace taldo::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using T = FitBaseType;

const std::string badRepeat = "el archivo FIT tiene una repetición que no se puede interpretar";

// A missing fixture is recorded as a failure and gives empty bytes; an ASSERT cannot be used in a
// function that returns a value. The stream buffer iterator copies raw bytes and, unlike formatted
// input, skips no whitespace.
Bytes fixture(const std::string &name)
{
    std::ifstream in(taldo::test::fixturePath("fit/" + std::string(name)), std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Gives the message of the StructureError, or an empty string when the file is read. Any other
// exception passes through and fails the calling test. The error must carry no line, which is
// checked here for all callers.
std::string readerErrorOf(const Bytes &file)
{
    try {
        FitWorkoutReader::read(file);
    } catch (const StructureError &e) {
        EXPECT_FALSE(e.line());
        return e.message();
    }
    return "";
}

// A workout_step with the numeric fields given (absent ones invalid).
struct StepSpec {
    // The order matters: tests fill this struct by position, and workoutFile writes the members as
    // fields 1 to 7 in the same order.
    std::optional<double> durationType, durationValue, targetType, targetValue, low, high, intensity;
};

// Builds a complete file: a message 0 that marks it as a workout, an optional message 26 with the
// name, and one message 27 per step. Without a name, message 26 is left out altogether, which
// differs from an empty name. With nameSize the name takes that fixed number of bytes, cut or
// padded with zeros; otherwise it sizes itself.
Bytes workoutFile(std::optional<std::string> name, const std::vector<StepSpec> &steps, std::optional<std::int64_t> nameSize = {})
{
    FitWriter w;
    w.message(0, {FitField::numeric(0, T::enum_, 5)});
    if (name)
        w.message(26, {FitField{8, T::string, {}, *name, {}, nameSize}});
    for (const auto &s : steps)
        w.message(27, {FitField::numeric(1, T::enum_, s.durationType), FitField::numeric(2, T::uint32, s.durationValue),
                       FitField::numeric(3, T::enum_, s.targetType), FitField::numeric(4, T::uint32, s.targetValue),
                       FitField::numeric(5, T::uint32, s.low), FitField::numeric(6, T::uint32, s.high),
                       FitField::numeric(7, T::enum_, s.intensity)});
    return w.bytes(false);
}

// Duration type 0 is a time in milliseconds, so 1000 is read as 1.0 s. Passing std::nullopt as
// intensity writes the invalid value, whereas leaving the argument out writes 0, a work step.
StepSpec timed(double ms, std::optional<double> intensity = 0) { return {0, ms, {}, {}, {}, {}, intensity}; }
// Duration type 6 makes the record a repeat marker instead of a step: the duration value is the
// index of the first record to repeat, and the target value is how many times. The block runs up
// to the marker, so marker(0, 4) after two steps plays both four times.
StepSpec marker(std::optional<double> from, std::optional<double> times) { return {6, from, {}, times, {}, {}, {}}; }

// Sets what most expected steps need; distance, cadence, name and notes are added by the caller.
LocalStep step(StepKind kind, std::optional<double> duration, std::optional<Target> target = {})
{
    LocalStep s;
    s.kind = kind;
    s.duration_s = duration;
    s.target = std::move(target);
    return s;
}

TEST(FitWorkoutReader, ReadsAFileOfTheSdkEncoder)
{
    // One comparison of the whole structure covers the step texts, a repeat with two kinds of
    // target, a step by distance with a cadence range, and an open step.
    const FitWorkout w = FitWorkoutReader::read(fixture("workout-full.fit"));
    EXPECT_EQ(w.name, "Umbral ½ 4×1′");
    LocalStep warm = step(StepKind::warmup, 300, Target{TargetType::power, 95, 105, "pct_ftp"});
    warm.name = "Calentar";
    warm.notes = "Suave";
    LocalStep ride = step(StepKind::work, std::nullopt);
    ride.distance_m = 1500;
    ride.cadence = CadenceRange{1, 95};
    const LocalStructure expected{{
        LocalItem::step(warm),
        LocalItem::repeat(4, {step(StepKind::work, 60, Target{TargetType::power, 200, 250, "w"}),
                              step(StepKind::rest, 60, Target{TargetType::hr, 140, 150, "bpm"})}),
        LocalItem::step(ride),
        LocalItem::step(step(StepKind::free, std::nullopt)),
    }};
    EXPECT_EQ(w.structure, expected);
}

TEST(FitWorkoutReader, FixtureFailuresAndAbsentName)
{
    // Neither file yields a partial workout: the message is all that the caller gets.
    EXPECT_EQ(readerErrorOf(fixture("workout-mixed-power.fit")), "el paso mezcla vatios y % FTP");
    EXPECT_EQ(readerErrorOf(fixture("workout-nested-repeat.fit")), badRepeat);
    const FitWorkout w = FitWorkoutReader::read(fixture("workout-no-name.fit"));
    EXPECT_FALSE(w.name);
    // A repeat once is the block played once.
    EXPECT_EQ(w.structure, (LocalStructure{{LocalItem::step(step(StepKind::work, 120, Target{TargetType::hr, 80, 90, "pct_hr_max"})),
                                            LocalItem::step(step(StepKind::rest, 60))}}));
}

TEST(FitWorkoutReader, WindowTargetsFromTheSdkEncoder)
{
    const FitWorkout w = FitWorkoutReader::read(fixture("workout-window-targets.fit"));
    // Collected in file order and compared in one go, so a missing, additional or swapped step
    // fails as well as a wrong range.
    std::vector<std::optional<Target>> targets;
    for (const auto &item : w.structure.items)
        targets.push_back(item.asStep()->target);
    EXPECT_EQ(targets, (std::vector<std::optional<Target>>{
                           Target{TargetType::power, 200, 250, "w"},
                           Target{TargetType::power, 95, 105, "pct_ftp"},
                           Target{TargetType::power, 280, 300, "w"},
                           Target{TargetType::power, 0, 90, "pct_ftp"},
                           Target{TargetType::hr, 140, 150, "bpm"},
                           Target{TargetType::hr, 80, 90, "pct_hr_max"},
                       }));
    EXPECT_EQ(readerErrorOf(fixture("workout-window-mixed.fit")), "el paso mezcla vatios y % FTP");
}

TEST(FitWorkoutReader, Targets)
{
    struct Row {
        const char *name;
        double targetType, low, high;
        std::optional<Target> target;
        std::optional<CadenceRange> cadence;
        // Empty when the file must be read; target and cadence are then compared. Otherwise the
        // exact message expected.
        std::string error;
    };
    // A power above 1000 is watts plus 1000 and a lower one is % FTP: 1200 is 200 W, 95 is 95 %.
    // Heart rate does the same around 100: 240 is 140 bpm, 80 is 80 % of the maximum. A low of 0
    // takes the unit of the high, so 0 and 1250 give 0 to 250 W, while 95 and 1250 have two units
    // and are refused. Reversed limits are swapped, a cadence low of 0 becomes 1, and two zeros
    // give no target.
    const Row rows[] = {
        {"watts", 4, 1200, 1250, Target{TargetType::power, 200, 250, "w"}, {}, ""},
        {"watts reversed", 4, 1250, 1200, Target{TargetType::power, 200, 250, "w"}, {}, ""},
        {"percent", 4, 95, 105, Target{TargetType::power, 95, 105, "pct_ftp"}, {}, ""},
        {"zero low pulls to 0", 4, 0, 1250, Target{TargetType::power, 0, 250, "w"}, {}, ""},
        {"mixed power", 4, 95, 1250, {}, {}, "el paso mezcla vatios y % FTP"},
        {"bpm", 1, 240, 250, Target{TargetType::hr, 140, 150, "bpm"}, {}, ""},
        {"percent of max", 1, 80, 90, Target{TargetType::hr, 80, 90, "pct_hr_max"}, {}, ""},
        {"mixed hr", 1, 90, 150, {}, {}, "el paso mezcla pulsaciones y % de la FC máxima"},
        {"cadence from 0", 3, 0, 95, {}, CadenceRange{1, 95}, ""},
        {"cadence", 3, 95, 85, {}, CadenceRange{85, 95}, ""},
        {"power over 3 s", 7, 1200, 1250, Target{TargetType::power, 200, 250, "w"}, {}, ""},
        {"power over 10 s", 8, 95, 105, Target{TargetType::power, 95, 105, "pct_ftp"}, {}, ""},
        {"power over 30 s", 9, 0, 1250, Target{TargetType::power, 0, 250, "w"}, {}, ""},
        {"power over the lap", 10, 1250, 1200, Target{TargetType::power, 200, 250, "w"}, {}, ""},
        {"mixed power over 3 s", 7, 95, 1250, {}, {}, "el paso mezcla vatios y % FTP"},
        {"heart rate over the lap", 13, 240, 250, Target{TargetType::hr, 140, 150, "bpm"}, {}, ""},
        {"mixed heart rate over the lap", 13, 90, 150, {}, {}, "el paso mezcla pulsaciones y % de la FC máxima"},
        {"speed is dropped", 0, 10, 20, {}, {}, ""},
        {"speed over the lap is dropped", 12, 10, 20, {}, {}, ""},
        {"grade is dropped", 5, 10, 20, {}, {}, ""},
        {"both zero", 4, 0, 0, {}, {}, ""},
    };
    for (const auto &row : rows) {
        // The target value is 7 in all rows, and no expected result shows it: the range must come
        // from low and high.
        const Bytes file = workoutFile("w", {StepSpec{0, 60000, row.targetType, 7, row.low, row.high, 0}});
        if (!row.error.empty()) {
            EXPECT_EQ(readerErrorOf(file), row.error) << row.name;
            // A refused file has no structure to compare, and reading it again here would throw
            // out of the test.
            continue;
        }
        const FitWorkout w = FitWorkoutReader::read(file);
        // The reference points into w, which has to outlive it.
        const auto &s = *w.structure.items.at(0).asStep();
        EXPECT_EQ(s.target, row.target) << row.name;
        EXPECT_EQ(s.cadence, row.cadence) << row.name;
    }
}

TEST(FitWorkoutReader, KindsAndLengths)
{
    // Intensities 0 to 3 are work, rest, warm-up and cool-down, and 4 is rest as well; an unknown
    // 9 and an absent one both count as work. The last step has duration type 5, open, and becomes
    // free although its intensity says warm-up.
    const auto steps = FitWorkoutReader::read(workoutFile(
        {}, {timed(1000, 0), timed(1000, 1), timed(1000, 2), timed(1000, 3), timed(1000, 4), timed(1000, 9),
             timed(1000, std::nullopt), {1, 150000, {}, {}, {}, {}, 0}, {5, {}, {}, {}, {}, {}, 2}}));
    std::vector<StepKind> kinds;
    for (const auto &item : steps.structure.items)
        kinds.push_back(item.asStep()->kind);
    using K = StepKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::work, K::rest, K::warmup, K::cooldown, K::rest, K::work, K::work, K::work, K::free}));
    EXPECT_EQ(steps.structure.items[0].asStep()->duration_s, 1.0);
    // Duration type 1 is a distance in centimetres: 150000 is 1500 m.
    EXPECT_EQ(steps.structure.items[7].asStep()->distance_m, 1500.0);
    EXPECT_FALSE(steps.name);
}

TEST(FitWorkoutReader, Repeats)
{
    // The marker itself leaves no item: steps 0 and 1 become one repeat, and the step after it
    // stays on its own, which makes two items.
    const auto folded = FitWorkoutReader::read(workoutFile({}, {timed(1000), timed(2000), marker(0, 4), timed(3000)}));
    EXPECT_EQ(folded.structure.items.size(), 2u);
    // The checks below dereference asRepeat(), so the test must stop here if the item is a plain
    // step.
    ASSERT_TRUE(folded.structure.items[0].isRepeat());
    EXPECT_EQ(folded.structure.items[0].asRepeat()->times, 4);
    EXPECT_EQ(folded.structure.items[0].asRepeat()->steps.size(), 2u);
    // A repeat of the second step only, after the first.
    const auto tail = FitWorkoutReader::read(workoutFile({}, {timed(1000), timed(2000), marker(1, 3)}));
    ASSERT_EQ(tail.structure.items.size(), 2u);
    EXPECT_EQ(tail.structure.items[1].asRepeat()->steps.size(), 1u);
    // Absent times counts as 0: the block stays as it is.
    EXPECT_EQ(FitWorkoutReader::read(workoutFile({}, {timed(1000), marker(0, {})})).structure.items.size(), 1u);

    // A marker is refused without a start, when it starts at its own index, and when its range
    // includes an earlier marker. Markers count in the numbering: in the fourth case index 1 is
    // the first marker, not the second step.
    EXPECT_EQ(readerErrorOf(workoutFile({}, {timed(1000), marker({}, 2)})), badRepeat);
    EXPECT_EQ(readerErrorOf(workoutFile({}, {timed(1000), marker(1, 2)})), badRepeat);
    EXPECT_EQ(readerErrorOf(workoutFile({}, {timed(1000), marker(0, 2), marker(0, 2)})), badRepeat);
    EXPECT_EQ(readerErrorOf(workoutFile({}, {timed(1000), marker(0, 2), timed(1000), marker(1, 2)})), badRepeat);
    // A range that covers an earlier marker is refused, even one that folded nothing.
    EXPECT_EQ(readerErrorOf(workoutFile({}, {timed(1000), marker(0, 1), timed(1000), marker(0, 2)})), badRepeat);
}

TEST(FitWorkoutReader, NamesAndEmptyFiles)
{
    // Eight zero bytes are an empty name, which is reported as no name, just as when the message
    // is absent.
    EXPECT_FALSE(FitWorkoutReader::read(workoutFile(std::string(), {timed(1000)}, 8)).name);
    EXPECT_EQ(FitWorkoutReader::read(workoutFile("Tempo", {timed(1000)}, 16)).name, "Tempo");
    // Invalid UTF-8 is replaced, not passed on.
    EXPECT_EQ(FitWorkoutReader::read(workoutFile("A\xFF" "B", {timed(1000)})).name, "A\xEF\xBF\xBD" "B");
    // No steps: the validator judges the empty structure.
    EXPECT_EQ(readerErrorOf(workoutFile("Vacío", {})), "el entrenamiento necesita al menos un paso");
    // Parentheses give ten zero bytes; braces would give the two bytes 10 and 0.
    EXPECT_EQ(readerErrorOf(Bytes(10, 0)), "el archivo FIT está incompleto o dañado");
    // The validator's verdict on a step comes back unchanged.
    EXPECT_NE(readerErrorOf(workoutFile({}, {timed(0)})), "");
}

// A file past the item limit is refused with its real number of items.
// Once no marker could bring it back within the limit with a valid repeat
// (a repeat folds at most 50 steps into one item), the rest is only counted:
// markers are still followed, steps are not converted, and a damaged record
// is still reported first.
TEST(FitWorkoutReader, PastTheItemLimitItemsAreCounted)
{
    const std::string tooMany = "un entrenamiento tiene como máximo 200 elementos y este tiene ";
    // Inserts one after another, so a later position has to count the earlier insertions: after a
    // step goes in at 5, the end of 300 steps is 301. The base list is taken by value and stays
    // unchanged for the other rows.
    const auto withSteps = [](std::vector<StepSpec> steps,
                              std::initializer_list<std::pair<std::size_t, StepSpec>> at) {
        for (const auto &[position, spec] : at)
            steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(position), spec);
        return workoutFile({}, steps);
    };
    const std::vector<StepSpec> steps300(300, timed(1000));
    const Bytes file = workoutFile({}, steps300);
    // The same with a data message of a local type never defined at its end
    // (data size and CRC made right).
    const std::size_t header = file.at(0);
    // Leaves out the old CRC, the last two bytes, so that the added record directly follows the
    // existing ones.
    Bytes damaged(file.begin(), file.end() - 2);
    // A data record header for local type 15; this file defines two layouts, which take the local
    // numbers 0 and 1.
    damaged.push_back(0x0F);
    // The header's data size counts the records without header or CRC. It is stored at bytes 4 to
    // 7, low byte first, and must be set before the CRC below, which covers those bytes too.
    const auto size = static_cast<std::uint32_t>(damaged.size() - header);
    for (int i = 0; i < 4; ++i)
        damaged[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    const auto crc = FitCRC::crc(damaged);
    damaged.push_back(static_cast<std::uint8_t>(crc));
    damaged.push_back(static_cast<std::uint8_t>(crc >> 8));
    // 95 is a percentage and 1250 is 250 W, so converting this step raises an error. Its place in
    // the file therefore shows whether steps there are converted or just counted.
    const StepSpec mixed{0, 1000, 4, {}, 95, 1250, {}};
    // In "counted fold" the marker turns steps 260 to 299 into one item: 260 + 1 = 261. In
    // "oversized" it folds 200 steps, which leaves 101 items, within the limit, so the complaint
    // is about item 101 and not the total. The mixed step raises its own error at position 10 but
    // merely counts at 280, giving 301.
    const struct {
        const char *what;
        Bytes file;
        std::string error;
    } rows[] = {
        {"300 steps", file, tooMany + "300"},
        {"damaged", damaged, "el archivo FIT está incompleto o dañado"},
        {"249 steps", workoutFile({}, std::vector<StepSpec>(249, timed(1000))), tooMany + "249"},
        {"counted fold", withSteps(steps300, {{300, marker(260, 3)}}), tooMany + "261"},
        {"counted step", withSteps(steps300, {{280, mixed}}), tooMany + "301"},
        {"read step", withSteps(steps300, {{10, mixed}}), "el paso mezcla vatios y % FTP"},
        {"counted bad marker", withSteps(steps300, {{300, marker(400, 2)}}), badRepeat},
        // A marker that folds more steps than a repeat may hold brings the
        // count back within the limit: the check refuses that repeat, or an
        // item before it.
        {"oversized", withSteps(steps300, {{300, marker(100, 2)}}),
         "elemento 101: una repetición contiene de 1 a 50 pasos"},
        {"oversized times", withSteps(steps300, {{300, marker(100, 150)}}),
         "elemento 101: una repetición se hace de 1 a 100 veces"},
        {"before oversized", withSteps(steps300, {{5, timed(0)}, {301, marker(100, 2)}}),
         "elemento 6: la duración debe ser mayor que 0"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(readerErrorOf(row.file), row.error) << row.what;
    // 249 steps whose last 50 are repeated make 200 items: a valid workout.
    std::vector<StepSpec> folded(249, timed(1000));
    // Steps 199 to 248 are the 50 that a repeat may hold, and 199 + 1 is exactly the limit of 200.
    // With one more step, even a full repeat would leave 201 items.
    folded.push_back(marker(199, 2));
    const auto w = FitWorkoutReader::read(workoutFile({}, folded));
    ASSERT_EQ(w.structure.items.size(), 200u);
    EXPECT_EQ(w.structure.items[199].asRepeat()->steps.size(), 50u);
}

// Every single-byte change of a real workout file, with its CRC made right
// again, reads or fails with a StructureError.
TEST(FitWorkoutReader, DamagedFilesFailCleanly)
{
    const Bytes file = fixture("workout-full.fit");
    const std::size_t header = file.at(0);
    // Runs over the records alone: the header is skipped, and so are the two CRC bytes. The sum on
    // the left avoids an unsigned subtraction that would wrap around on a very short file.
    for (std::size_t at = header; at + 2 < file.size(); ++at)
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            // Starts from the intact file each time, so the changes never add up. The three masks
            // flip the lowest bit, the highest bit and all bits of the byte.
            Bytes damaged(file.begin(), file.end() - 2);
            damaged[at] ^= flip;
            // With the old CRC the changes could be refused for the checksum alone, and the
            // decoding of odd records would go untested.
            const auto crc = FitCRC::crc(damaged);
            damaged.push_back(static_cast<std::uint8_t>(crc));
            damaged.push_back(static_cast<std::uint8_t>(crc >> 8));
            try {
                // The result is not looked at, since a changed byte may still make a valid
                // workout. An exception of another type is not caught and fails the test.
                FitWorkoutReader::read(damaged);
            } catch (const StructureError &) {
            }
        }
}

} // namespace
} // namespace taldo::core
