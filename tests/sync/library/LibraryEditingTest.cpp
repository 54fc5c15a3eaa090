/*
 * These tests check how an edited workout is made ready for saving: its texts are tidied, its
 * revision and times are stamped, and a missing name or an empty structure is refused. The stored
 * copy, when there is one, decides the next revision and the creation time.
 */
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "sync/LibraryEditing.h"

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

core::LibraryWorkout edited()
{
    core::LibraryWorkout w;
    w.id = core::Uuid::random();
    // The spaces around the name include a no-break space and a newline, so trimming has to cover
    // more than the plain space.
    w.name = " \u00A0Umbral\n";
    w.description = "  sin tocar ";
    w.sport = "cycling";
    w.structure = core::WorkoutText::parse("10' 200w");
    // Neither result may build on this 7. A new workout gets 1, and one stored at 4 gets 5.
    w.revision = 7;
    w.folder = " Bloque";
    // The em space trims to nothing and is dropped, while the repeated "base" stays: tags are not
    // made unique.
    w.tags = {" base ", "\u2003", "base", "tempo"};
    w.origin = core::WorkoutOrigin::zwo;
    w.created_at = core::Instant{5};
    w.updated_at = core::Instant{6};
    return w;
}

TEST(LibraryEditing, StampsAndTidiesTheWorkout)
{
    const auto fresh = LibraryEditing::prepareSave(edited(), std::nullopt, core::Instant{100});
    EXPECT_EQ(fresh.name, "Umbral");
    EXPECT_EQ(fresh.revision, 1);
    EXPECT_EQ(fresh.created_at, core::Instant{5});
    EXPECT_EQ(fresh.updated_at, core::Instant{100});
    EXPECT_EQ(fresh.folder, " Bloque"); // kept as given
    EXPECT_EQ(fresh.tags, (std::vector<std::string>{"base", "base", "tempo"}));
    EXPECT_EQ(fresh.description, "  sin tocar ");
    EXPECT_EQ(fresh.origin, core::WorkoutOrigin::zwo);

    core::LibraryWorkout stored = edited();
    stored.revision = 4;
    stored.created_at = core::Instant{1};
    auto blankFolder = edited();
    // A blank folder becomes no folder, though one with text keeps its leading space.
    blankFolder.folder = "  ";
    const auto again = LibraryEditing::prepareSave(blankFolder, stored, core::Instant{200});
    EXPECT_EQ(again.revision, 5);
    EXPECT_EQ(again.created_at, core::Instant{1});
    EXPECT_EQ(again.folder, std::nullopt);
}

TEST(LibraryEditing, ANameIsRequiredBeforeAValidStructure)
{
    // Both the name and the structure are at fault here, so the message shows that the name is
    // checked first.
    auto nameless = edited();
    nameless.name = "  \n";
    nameless.structure = core::LocalStructure{};
    try {
        LibraryEditing::prepareSave(nameless, std::nullopt, core::Instant{});
        FAIL() << "no error";
    } catch (const core::StructureError &e) {
        EXPECT_EQ(e, core::StructureError("el entrenamiento necesita un nombre"));
    }
    auto empty = edited();
    empty.structure = core::LocalStructure{};
    EXPECT_THROW(LibraryEditing::prepareSave(empty, std::nullopt, core::Instant{}), core::StructureError);
}

} // namespace
} // namespace taldo::sync
