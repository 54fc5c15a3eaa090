/*
 * Checks the operations behind the rows of the step list: which actions a row offers, what running
 * them does to the draft, and the helpers that append rows or set a repeat count. Actions change
 * the draft themselves, while the helpers take a list and return a new one that the caller must
 * hand to setItems. The draft then validates the rows and passes a valid list on to the workout.
 * Tests therefore look at both the rows and the workout, which differ while the rows hold an
 * error.
 */
#include "app/screens/library/StepListEditor.h"

#include "app/models/WorkoutDraft.h"
#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"

#include <gtest/gtest.h>

#include <string>

namespace taldo::app {
namespace {

using core::WorkoutText::parse;
using Mode = core::WorkoutEditorState::Mode;

// Turns the optional actions into four fixed places, U, D, C and X for up, down, copy and delete,
// with a dash for one that is not offered. "-DCX" is a first row with others below it.
std::string offered(const StepActions &a)
{
    return std::string(a.moveUp ? "U" : "-") + (a.moveDown ? "D" : "-") + (a.duplicate ? "C" : "-") +
           (a.delete_ ? "X" : "-");
}

struct ListFixture : ::testing::Test {
    // Declared before the draft, so it is destroyed after the draft that was given it.
    runtime::ManualClock clock;
    std::unique_ptr<WorkoutDraft> draft;

    WorkoutDraft &open(std::string_view text)
    {
        core::LibraryWorkout w;
        w.structure = parse(text);
        // The same workout is passed as current and as stored, so the draft starts without changes
        // of its own.
        draft = std::make_unique<WorkoutDraft>(w, w, clock);
        draft->setMode(Mode::steps);
        return *draft;
    }
    // Rebuilt from the rows, so it also shows rows the draft has rejected; workout().structure
    // holds the last valid ones.
    core::LocalStructure structure() const { return EditableItem::structure(draft->items()); }
};

TEST_F(ListFixture, WhichActionsARowOffers)
{
    open("1' 100w");
    // A lone row can only be copied: it has nowhere to move, and deleting it would leave an empty
    // list.
    EXPECT_EQ(offered(StepListEditor::itemActions(*draft, 0)), "--C-");

    open("1' 100w\n2x (\n1' 200w\n)\n3' 300w");
    EXPECT_EQ(offered(StepListEditor::itemActions(*draft, 0)), "-DCX");
    EXPECT_EQ(offered(StepListEditor::itemActions(*draft, 1)), "UDCX");
    EXPECT_EQ(offered(StepListEditor::itemActions(*draft, 2)), "U-CX");
    // Inner steps are judged within their repeat. This one is alone there, so it cannot go,
    // although the list has three rows.
    EXPECT_EQ(offered(StepListEditor::innerActions(*draft, 1, 0)), "--C-");

    open("3x (\n1' 100w\n1' 200w\n1' 300w\n)");
    // The repeat is the list's sole row and stays put, while its three steps can be moved and
    // deleted among themselves.
    EXPECT_EQ(offered(StepListEditor::itemActions(*draft, 0)), "--C-");
    EXPECT_EQ(offered(StepListEditor::innerActions(*draft, 0, 0)), "-DCX");
    EXPECT_EQ(offered(StepListEditor::innerActions(*draft, 0, 1)), "UDCX");
    EXPECT_EQ(offered(StepListEditor::innerActions(*draft, 0, 2)), "U-CX");
}

TEST_F(ListFixture, ItemActionsChangeTheDraft)
{
    open("1' 100w\n2x (\n1' 200w\n1' 250w\n)\n3' 300w");
    const auto original = structure();
    (*StepListEditor::itemActions(*draft, 1).moveUp)();
    EXPECT_EQ(structure(), parse("2x (\n1' 200w\n1' 250w\n)\n1' 100w\n3' 300w"));
    (*StepListEditor::itemActions(*draft, 0).moveDown)();
    EXPECT_EQ(structure(), original);
    EXPECT_EQ(draft->workout().structure, original);

    const auto before = draft->items();
    (*StepListEditor::itemActions(*draft, 1).duplicate)();
    ASSERT_EQ(draft->items().size(), 4u);
    // The copy lands right after its source: row 1 was copied, so it is row 2 and the last step
    // moves to row 3.
    const auto &copy = draft->items()[2];
    EXPECT_EQ(copy.times, 2);
    // The copy and the steps inside it get new ids, since rows are looked up by id and a shared
    // one would be ambiguous.
    EXPECT_NE(copy.id, before[1].id);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy.steps[i].step, before[1].steps[i].step);
        EXPECT_NE(copy.steps[i].id, before[1].steps[i].id);
    }
    (*StepListEditor::itemActions(*draft, 2).delete_)();
    EXPECT_EQ(draft->items(), before);
    EXPECT_TRUE(draft->editor().isDirty);
}

TEST_F(ListFixture, InnerActionsChangeOnlyTheirRepeat)
{
    open("1' 100w\n2x (\n1' 200w\n1' 250w\n)");
    (*StepListEditor::innerActions(*draft, 1, 1).moveUp)();
    EXPECT_EQ(structure(), parse("1' 100w\n2x (\n1' 250w\n1' 200w\n)"));
    (*StepListEditor::innerActions(*draft, 1, 0).duplicate)();
    EXPECT_EQ(structure(), parse("1' 100w\n2x (\n1' 250w\n1' 250w\n1' 200w\n)"));
    (*StepListEditor::innerActions(*draft, 1, 2).delete_)();
    EXPECT_EQ(structure(), parse("1' 100w\n2x (\n1' 250w\n1' 250w\n)"));
}

TEST_F(ListFixture, AnActionReadsTheListWhenItRuns)
{
    open("1' 100w\n2' 200w");
    // The action is taken while its row is the last of two. It works on the list as it stands when
    // run, so the step appended next survives the move instead of being overwritten by an old
    // copy.
    const auto stale = StepListEditor::itemActions(*draft, 1);
    draft->setItems(StepListEditor::appendStep(draft->items()));
    (*stale.moveUp)();
    EXPECT_EQ(structure(), parse("2' 200w\n1' 100w\n5' 70-75%"));
    draft.reset();
    (*stale.delete_)(); // the draft is gone: nothing happens
}

TEST_F(ListFixture, NewRowsAndTheCount)
{
    open("1' 100w");
    // A new repeat comes filled, three times one minute hard and five minutes rest, so the list
    // stays valid.
    draft->setItems(StepListEditor::appendRepeat(draft->items()));
    EXPECT_EQ(structure(), parse("1' 100w\n3x (\n1' 105-110%\n5' 50-55% rest\n)"));
    draft->setItems(StepListEditor::appendInnerStep(draft->items(), 1));
    draft->setItems(StepListEditor::appendStep(draft->items()));
    const auto valid = parse("1' 100w\n3x (\n1' 105-110%\n5' 50-55% rest\n5' 70-75%\n)\n5' 70-75%");
    EXPECT_EQ(structure(), valid);
    EXPECT_EQ(draft->workout().structure, valid);

    EXPECT_EQ(StepListEditor::count(draft->items()[0]), 1);
    EXPECT_EQ(StepListEditor::count(draft->items()[1]), 3);
    // Both counts lie outside the accepted range. The row keeps the number so the user can see and
    // correct it, the draft reports an error, and the workout keeps the three-times version.
    for (const std::int64_t times : {0, 150}) {
        draft->setItems(StepListEditor::withCount(draft->items(), 1, times));
        EXPECT_EQ(draft->items()[1].times, times);
        EXPECT_TRUE(draft->editor().stepsError) << times;
        EXPECT_EQ(draft->workout().structure, valid);
    }
    // 100 is still accepted, and a valid count clears the error.
    draft->setItems(StepListEditor::withCount(draft->items(), 1, 100));
    EXPECT_EQ(draft->editor().stepsError, std::nullopt);

    const auto id = draft->items()[1].steps[2].id;
    EXPECT_EQ(StepListEditor::indexOf(draft->items(), draft->items()[2].id), 2u);
    EXPECT_EQ(StepListEditor::stepIndexOf(draft->items()[1], id), 2u);
    // indexOf searches the top-level rows; a step inside a repeat is found through stepIndexOf on
    // its repeat.
    EXPECT_EQ(StepListEditor::indexOf(draft->items(), id), std::nullopt);
}

} // namespace
} // namespace taldo::app
