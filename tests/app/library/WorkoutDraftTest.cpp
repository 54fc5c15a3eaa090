/*
 * Follows one workout through its draft, which can be edited as text or as step rows. Typing
 * starts a pause of 150 ms before the text is parsed, and a manual clock steps through that pause
 * exactly. Switching mode or asking for the workout to save parses waiting text at once, while
 * step edits are validated as they are set. Text or rows with an error leave the workout on its
 * last valid structure, and block both the switch and the save with a message.
 */
#include "app/models/WorkoutDraft.h"

#include "core/structure/WorkoutText.h"
#include "runtime/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace taldo::app {
namespace {

using namespace std::chrono_literals;
using core::LibraryWorkout;
using core::WorkoutText::parse;
using Mode = core::WorkoutEditorState::Mode;

// The parser's full message for "xyz" on the second line. Tests compare it alone and wrapped in
// the sentences for switching and saving.
const std::string kLine2Error =
    "línea 2: 'xyz' no es una duración ni una distancia (10', 30\", 1:30, 1h, 5km, 800m, open)";

// The id is random on each call, so tests that compare against the source keep the workout they
// opened.
LibraryWorkout workout(std::string text = "10' 200w")
{
    LibraryWorkout w;
    w.id = core::Uuid::random();
    w.name = "Umbral";
    w.sport = "cycling";
    w.revision = 7;
    w.tags = {"fuerza", "z4"};
    w.structure = parse(text);
    return w;
}

struct DraftFixture : ::testing::Test {
    // Declared before the draft so that it outlives it.
    runtime::ManualClock clock;
    std::unique_ptr<WorkoutDraft> draft;

    WorkoutDraft &open(const LibraryWorkout &w, bool stored = true)
    {
        // Without a stored version the draft counts as new, and so as changed from the start.
        draft = std::make_unique<WorkoutDraft>(w, stored ? std::optional(w) : std::nullopt, clock);
        return *draft;
    }
    // Counts the parses a draft runs: the moments its pending flag drops.
    std::shared_ptr<int> countParses()
    {
        // The count and the last flag are shared with the connected lambda, which goes on using
        // them after this function returns.
        auto count = std::make_shared<int>(0);
        auto pending = std::make_shared<bool>(draft->editor().parsePending);
        QObject::connect(draft.get(), &WorkoutDraft::editorChanged, draft.get(), [this, count, pending] {
            // Counts the change from pending to not pending; other editor signals leave the count
            // alone.
            if (*pending && !draft->editor().parsePending)
                ++*count;
            *pending = draft->editor().parsePending;
        });
        return count;
    }

    void TearDown() override
    {
        draft.reset();
        clock.advance(0s); // let a cancelled parse end
        // No wait may be left on the clock once the draft is gone, so this checks in each test
        // that parses end or are cancelled.
        EXPECT_EQ(clock.pendingSleeps(), 0u);
    }
};

TEST_F(DraftFixture, TypingParsesOnceAfterAPause)
{
    open(workout());
    const auto parses = countParses();
    // The edits fall at 0, 50 and 100 ms, and a new one restarts the pause. The single parse is
    // therefore due at 250 ms: the clock stands at 249 after the next long step, with nothing
    // parsed, and the last millisecond triggers it.
    draft->setText("10' 200w\n5");
    clock.advance(50ms);
    draft->setText("10' 200w\n5'");
    clock.advance(50ms);
    draft->setText("10' 200w\n5' 100w");
    EXPECT_TRUE(draft->editor().parsePending);
    EXPECT_TRUE(draft->parsePending());
    clock.advance(149ms);
    EXPECT_EQ(*parses, 0);
    EXPECT_EQ(draft->workout().structure, parse("10' 200w"));
    clock.advance(1ms);
    EXPECT_EQ(*parses, 1);
    EXPECT_FALSE(draft->parsePending());
    EXPECT_EQ(draft->workout().structure, parse("10' 200w\n5' 100w"));
    EXPECT_EQ(draft->editor().textError, std::nullopt);
    EXPECT_TRUE(draft->editor().isDirty);
    // Long enough for the pauses of the earlier edits to run out too; they must not parse again.
    clock.advance(1s);
    EXPECT_EQ(*parses, 1);
}

TEST_F(DraftFixture, ABadLineKeepsTheLastValidStructure)
{
    open(workout());
    draft->setText("10' 200w\nxyz");
    clock.advance(150ms);
    EXPECT_EQ(draft->editor().textError, kLine2Error);
    EXPECT_EQ(draft->textError().toStdString(), kLine2Error);
    EXPECT_EQ(draft->workout().structure, parse("10' 200w"));
    // The same text again starts nothing.
    draft->setText("10' 200w\nxyz");
    EXPECT_FALSE(draft->parsePending());
}

TEST_F(DraftFixture, SwitchingToStepsUsesTheTextJustTyped)
{
    open(workout());
    const auto before = draft->items();
    draft->setText("10' 200w\n3x (\n1' 300w\n1' 100w\n)");
    // The clock has not moved, so the switch itself has to parse the text; otherwise the rows
    // would show the old single step.
    draft->setMode(Mode::steps);
    EXPECT_FALSE(draft->parsePending());
    EXPECT_EQ(draft->editor().mode, Mode::steps);
    EXPECT_EQ(draft->saveError(), std::nullopt);
    ASSERT_EQ(draft->items().size(), 2u);
    EXPECT_EQ(draft->items()[1].times, 3);
    // Parsing rebuilds the rows with new ids, even for the first step, whose text did not change.
    EXPECT_NE(draft->items()[0].id, before[0].id);
    EXPECT_EQ(draft->workout().structure, parse("10' 200w\n3x (\n1' 300w\n1' 100w\n)"));
    // Lets the overtaken pause run out before the rows are compared.
    clock.advance(1s);

    // Back to text keeps the rows; to steps again rebuilds them.
    const auto rows = draft->items();
    draft->setMode(Mode::text);
    EXPECT_EQ(draft->items(), rows);
    draft->setMode(Mode::steps);
    EXPECT_NE(draft->items()[0].id, rows[0].id);
    EXPECT_EQ(EditableItem::structure(draft->items()), EditableItem::structure(rows));
}

TEST_F(DraftFixture, RefusedSwitches)
{
    open(workout());
    draft->setText("10' 200w\nxyz");
    // The switch parses the waiting text, finds the error and stays in text mode with the reason
    // in saveError.
    draft->setMode(Mode::steps);
    EXPECT_EQ(draft->editor().mode, Mode::text);
    EXPECT_EQ(draft->saveError(), "Corrige el texto antes de cambiar a Pasos (" + kLine2Error + ").");
    draft->setText("10' 200w\n5' 100w");
    // Index 1 is the steps mode. A switch that succeeds clears the earlier message.
    draft->chooseMode(1);
    EXPECT_EQ(draft->modeIndex(), 1);
    EXPECT_EQ(draft->saveError(), std::nullopt);

    auto items = draft->items();
    items[0].steps[0].step.duration_s = std::nullopt;
    items[0].steps[0].step.distance_m = std::nullopt;
    // A repeat of zero times is what the validator rejects; its single inner step is a valid
    // default.
    items.push_back(EditableItem::repeat(0, {EditableItem::defaultStep()}));
    draft->setItems(items);
    // Asserted, since the lines below read the error through the optional.
    ASSERT_TRUE(draft->editor().stepsError);
    draft->setMode(Mode::text);
    EXPECT_EQ(draft->editor().mode, Mode::steps);
    EXPECT_EQ(draft->saveError(), "Corrige los pasos antes de cambiar a Texto (" + *draft->editor().stepsError + ").");
    // The same error blocks the save but is wrapped in another sentence, so the user learns which
    // action failed.
    EXPECT_EQ(draft->readyToSave(), std::nullopt);
    EXPECT_EQ(draft->saveError(), "Corrige los pasos antes de guardar (" + *draft->editor().stepsError + ").");
}

TEST_F(DraftFixture, StepEditsValidateAndSynchronise)
{
    open(workout("10' 200w\n2x (\n1' 300w\n1' 100w\n)"));
    draft->setMode(Mode::steps);
    int editorSignals = 0;
    QObject::connect(draft.get(), &WorkoutDraft::editorChanged, [&] { ++editorSignals; });
    auto items = draft->items();
    // A repeat without steps is invalid: the rows keep it, the workout does not take it.
    items[1].steps.clear();
    draft->setItems(items);
    EXPECT_TRUE(draft->editor().stepsError);
    EXPECT_TRUE(draft->editor().isDirty);
    EXPECT_EQ(draft->workout().structure, parse("10' 200w\n2x (\n1' 300w\n1' 100w\n)"));
    const int before = editorSignals;
    draft->setItems(items); // the same list: nothing happens
    EXPECT_EQ(editorSignals, before);

    items = draft->items();
    items[1].steps.push_back(EditableItem::newStep(EditableItem::defaultStep()));
    draft->setItems(items);
    EXPECT_EQ(draft->editor().stepsError, std::nullopt);
    // Step edits need no pause: the clock has not moved and the workout already matches the rows.
    EXPECT_EQ(draft->workout().structure, EditableItem::structure(items));
}

TEST_F(DraftFixture, DirtyRules)
{
    open(workout());
    EXPECT_FALSE(draft->editor().isDirty);
    // Setting a value equal to the stored one is no change. The tags compare as a list after
    // splitting, and an empty folder text stands for no folder.
    draft->setName("Umbral");
    EXPECT_FALSE(draft->editor().isDirty);
    draft->setTagsText("fuerza, z4");
    EXPECT_FALSE(draft->editor().isDirty);
    draft->setFolderText("");
    EXPECT_FALSE(draft->editor().isDirty);
    // Spaces are not trimmed from a folder, so two of them are a real value; only the empty text
    // clears it.
    draft->setFolderText("  ");
    EXPECT_EQ(draft->workout().folder, "  ");
    EXPECT_TRUE(draft->editor().isDirty);
    draft->setFolderText("");
    EXPECT_EQ(draft->workout().folder, std::nullopt);

    open(workout(), false);
    EXPECT_TRUE(draft->isNew());
    EXPECT_TRUE(draft->editor().isDirty);
}

TEST_F(DraftFixture, Tags)
{
    open(workout());
    EXPECT_EQ(draft->tagsText(), "fuerza, z4");
    // Pieces between commas are dropped when empty before trimming, not after. " umbral ,, z4 "
    // loses its empty middle piece, while "a, \t ,b" keeps a blank one that trims to "". Trimming
    // removes spaces, tabs and no-break spaces but leaves a newline.
    const struct {
        const char *text;
        std::vector<std::string> tags;
    } rows[] = {
        {" umbral ,, z4 ", {"umbral", "z4"}},
        {",a,", {"a"}},
        {"a, \t ,b", {"a", "", "b"}},
        {"", {}},
        {"a\n", {"a\n"}},
        {"\u00a0x\u00a0", {"x"}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(WorkoutDraft::tags(row.text), row.tags) << row.text;
        draft->setTagsText(row.text);
        EXPECT_EQ(draft->workout().tags, row.tags) << row.text;
        // The field returns the text as typed, not the tags joined again, so a comma or space just
        // entered does not vanish under the cursor.
        EXPECT_EQ(draft->tagsText(), row.text);
    }
}

TEST_F(DraftFixture, ReadyToSaveParsesThePendingText)
{
    open(workout());
    draft->setText("10' 200w\n5' 100w");
    // Called inside the pause, so it must parse first or it would return the old structure.
    const auto ready = draft->readyToSave();
    EXPECT_FALSE(draft->parsePending());
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->structure, parse("10' 200w\n5' 100w"));
    EXPECT_EQ(draft->saveError(), std::nullopt);

    draft->setText("10' 200w\nxyz");
    EXPECT_EQ(draft->readyToSave(), std::nullopt);
    EXPECT_EQ(draft->saveError(), "Corrige el texto antes de guardar (" + kLine2Error + ").");
    // The failed save leaves the structure of the earlier valid text, not the one the draft was
    // opened with.
    EXPECT_EQ(draft->workout().structure, parse("10' 200w\n5' 100w"));
}

TEST_F(DraftFixture, UnwritableWorkoutOpensOnSteps)
{
    auto w = workout();
    // A line break inside a step name cannot be written in the line-based text, so the draft opens
    // on the rows.
    w.structure.items[0].asStep()->name = "a\nb";
    open(w);
    EXPECT_EQ(draft->editor().mode, Mode::steps);
    EXPECT_TRUE(draft->editor().notRenderable);
    EXPECT_EQ(draft->items().size(), 1u);
    draft->setMode(Mode::text);
    EXPECT_EQ(draft->saveError(), draft->editor().notRenderable);
    // Text mode is refused with the reason, yet the workout can still be saved, and comes back
    // unchanged.
    EXPECT_EQ(draft->readyToSave(), w);
}

TEST_F(DraftFixture, ADiscardedDraftIsNeverParsed)
{
    open(workout());
    draft->setText("xyz");
    // Destroyed in the middle of the pause. Advancing well past it must not run a parse on the
    // dead draft, and the wait has to be gone from the clock.
    draft.reset();
    clock.advance(1s);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

} // namespace
} // namespace taldo::app
