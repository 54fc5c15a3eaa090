/*
 * Checks the workouts built from the library seeds: their fixed identity, selected parts of their
 * contents, and that they pass through the other structure code. The last test takes each one
 * through validation, text and back, compilation to a program, JSON and back, and conversion to
 * the server's structure. A changed seed that any of these stages cannot handle fails there.
 */
#include "core/structure/LibrarySeeds.h"

#include "core/structure/StructureValidator.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

TEST(LibrarySeeds, SixRecords)
{
    // The half second shows that the given instant is stored unrounded in both dates.
    const Instant now{756000000.5};
    const auto workouts = LibrarySeeds::workouts(now);
    ASSERT_EQ(workouts.size(), 6u);
    for (std::size_t i = 0; i < workouts.size(); ++i) {
        const auto &w = workouts[i];
        // Ids are constants that end in the seed's position counted from 1, so the first workout
        // ends in 1 and the sixth in 6.
        EXPECT_EQ(w.id.toString(), "7A1D0000-0000-4000-8000-00000000000" + std::to_string(i + 1));
        EXPECT_EQ(w.folder, "TALDO");
        EXPECT_EQ(w.revision, 1);
        EXPECT_EQ(w.origin, WorkoutOrigin::built);
        EXPECT_EQ(w.sport, "cycling");
        EXPECT_EQ(w.created_at, now);
        EXPECT_EQ(w.updated_at, now);
        EXPECT_EQ(w.name, LibrarySeeds::seeds()[i].name);
    }
    EXPECT_EQ(workouts[1].name, "VO\u2082 5 \u00D7 3'");
    EXPECT_EQ(workouts[3].name, "Sprints 8 \u00D7 30\"");
    EXPECT_EQ(workouts[0].tags, std::vector<std::string>{"sweet spot"});
    // A second call with the same instant must give equal workouts, so nothing in them, ids
    // included, may be generated afresh.
    EXPECT_EQ(LibrarySeeds::workouts(now), workouts);
}

TEST(LibrarySeeds, Structures)
{
    const auto workouts = LibrarySeeds::workouts(Instant{});
    const auto &sweetSpot = workouts[0].structure;
    ASSERT_EQ(sweetSpot.items.size(), 3u);
    EXPECT_EQ(*sweetSpot.items[0].asStep(), (LocalStep{.kind = StepKind::warmup,
                                                        .duration_s = 600,
                                                        .target = Target{TargetType::power, 55, 65, "pct_ftp"},
                                                        .name = "Calentamiento"}));
    const auto *blocks = sweetSpot.items[1].asRepeat();
    // The pointer is dereferenced below, so a null has to stop the test here.
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->times, 3);
    // A target with a single value is stored with equal ends, here 55 to 55.
    EXPECT_EQ(blocks->steps[1], (LocalStep{.kind = StepKind::rest,
                                           .duration_s = 240,
                                           .target = Target{TargetType::power, 55, 55, "pct_ftp"},
                                           .name = "Recuperación"}));

    const auto &vo2 = workouts[1].structure;
    ASSERT_EQ(vo2.items.size(), 3u);
    EXPECT_EQ(vo2.items[1].asRepeat()->times, 5);
    EXPECT_EQ(vo2.items[1].asRepeat()->steps.size(), 2u);

    const auto &ramp = workouts[2].structure.items[1].asRepeat()->steps[0];
    EXPECT_EQ(ramp.ramp, (Ramp{60, 95}));
    EXPECT_EQ(ramp.duration_s, 480);

    const auto &sprint = workouts[3].structure.items[1].asRepeat()->steps[0];
    // An all-out effort is marked by the text of the notes, so the seed has to carry exactly the
    // constant that WorkoutText defines.
    EXPECT_EQ(sprint.notes, std::string(WorkoutText::allOutNote));
    EXPECT_EQ(sprint.target, (Target{TargetType::power, 180, 220, "pct_ftp"}));
    EXPECT_EQ(sprint.duration_s, 30);
    EXPECT_EQ(workouts[3].structure.items[1].asRepeat()->times, 8);

    const auto &calibration = workouts[5].structure;
    EXPECT_EQ(calibration.items.size(), 6u);
    for (const auto &item : calibration.items)
        EXPECT_FALSE(item.isRepeat());
}

TEST(LibrarySeeds, EverySeedValidatesCompilesAndPrintsBack)
{
    for (const auto &w : LibrarySeeds::workouts(Instant{})) {
        // Validation reports a problem by throwing, so simply getting past this call is the check.
        StructureValidator::validate(w.structure);
        WorkoutText::checkRenderable(w.structure);
        // Structure equality compares every field, so names and notes must survive the text form
        // along with durations, targets and ramps.
        EXPECT_EQ(WorkoutText::parse(WorkoutText::render(w.structure)), w.structure) << w.name;
        // Targets in pct_ftp need an FTP to become watts, which is why a threshold of 250 is
        // supplied.
        const auto program = TimelineCompiler::compile(w.structure, Thresholds{.ftp_w = 250}, LiveRules{}, w.name,
                                                       "library", "2025-03-04");
        EXPECT_FALSE(program.steps.empty());
        EXPECT_TRUE(program.total_s.has_value());
        EXPECT_EQ(json::decodeText<TrainerProgram>(json::encodeText(program)), program);
        EXPECT_NO_THROW(TimelineCompiler::toTaldoStructure(w.structure));
    }
}

} // namespace
} // namespace taldo::core
