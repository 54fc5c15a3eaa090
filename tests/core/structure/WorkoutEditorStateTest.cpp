/*
 * Exercises the state behind an editor that shows one workout either as text or as steps. Edits on
 * either side reach the shared structure only when they are valid; otherwise the last good
 * structure stays and an error blocks both switching and saving. Typed text waits as pending until
 * commitParse or prepareSave reads it. Saving takes two calls: prepareSave brings the structure up
 * to date, and markSaved then clears the dirty flag.
 */
#include "core/structure/WorkoutEditorState.h"

#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using Mode = WorkoutEditorState::Mode;

// Elements are counted from 1 in the message, so this refers to items[0].
const std::string kHashName =
    "Elemento 1: el nombre del paso no puede contener '#', '//' ni saltos de línea en el editor de texto";

LocalStructure tenMinutes() { return WorkoutText::parse("10' 200w"); }

TEST(WorkoutEditorState, ModeNames)
{
    EXPECT_EQ(toString(Mode::text), "Texto");
    EXPECT_EQ(parseEnum<Mode>("Pasos"), Mode::steps);
    // Mode names are matched with their exact capitals.
    EXPECT_EQ(parseEnum<Mode>("pasos"), std::nullopt);
    EXPECT_EQ(WorkoutEditorState::allModes, (std::array{Mode::text, Mode::steps}));
}

TEST(WorkoutEditorState, OpensOnTheTextSide)
{
    const WorkoutEditorState empty;
    EXPECT_EQ(empty.mode, Mode::text);
    EXPECT_EQ(empty.text, "");
    // The second argument is the initial dirty flag, so a new state can start out unsaved.
    const WorkoutEditorState state(tenMinutes(), true);
    EXPECT_EQ(state.text, "10' 200w");
    EXPECT_TRUE(state.isDirty);
    EXPECT_FALSE(state.parsePending);
}

TEST(WorkoutEditorState, UnwritableStructureOpensOnSteps)
{
    auto s = tenMinutes();
    // In the text form '#' starts a comment, so this name could not be read back. The state
    // therefore opens on steps and refuses the text side.
    s.items[0].asStep()->name = "a#b";
    WorkoutEditorState state(s, false);
    EXPECT_EQ(state.mode, Mode::steps);
    EXPECT_EQ(state.notRenderable, kHashName);
    EXPECT_EQ(state.switchTo(Mode::text), kHashName);
    EXPECT_EQ(state.mode, Mode::steps);
    // Saving from the steps side does not need the text form, so the unwritable name is no
    // obstacle.
    EXPECT_EQ(state.prepareSave(), std::nullopt);
}

TEST(WorkoutEditorState, EditingText)
{
    WorkoutEditorState state(tenMinutes(), false);
    // Entering the same text again is not an edit: nothing becomes dirty or pending.
    state.editText("10' 200w");
    EXPECT_FALSE(state.isDirty);
    EXPECT_FALSE(state.parsePending);

    state.editText("10' 200w\nxyz");
    EXPECT_TRUE(state.isDirty);
    EXPECT_TRUE(state.parsePending);
    state.commitParse();
    EXPECT_FALSE(state.parsePending);
    const std::string error = "línea 2: 'xyz' no es una duración ni una distancia (10', 30\", 1:30, 1h, 5km, 800m, open)";
    EXPECT_EQ(state.textError, error);
    // The refusal wraps the stored parse error in a sentence and leaves mode and structure as they
    // were.
    EXPECT_EQ(state.switchTo(Mode::steps), "Corrige el texto antes de cambiar a Pasos (" + error + ").");
    EXPECT_EQ(state.mode, Mode::text);
    EXPECT_EQ(state.structure, tenMinutes());

    // Loose spacing and capitals are accepted, and returning from steps rewrites the text in its
    // normal form, 10' 300w.
    state.editText("10 ' 300 W");
    state.commitParse();
    EXPECT_EQ(state.textError, std::nullopt);
    EXPECT_EQ(state.switchTo(Mode::steps), std::nullopt);
    EXPECT_EQ(state.structure, WorkoutText::parse("10' 300w"));
    EXPECT_EQ(state.switchTo(Mode::text), std::nullopt);
    EXPECT_EQ(state.text, "10' 300w");
}

TEST(WorkoutEditorState, SaveFromText)
{
    WorkoutEditorState state(tenMinutes(), false);
    state.editText("");
    // No commitParse comes first, so prepareSave has to read the pending text itself.
    EXPECT_EQ(state.prepareSave(), "Corrige el texto antes de guardar (el entrenamiento necesita al menos un paso).");
    EXPECT_EQ(state.structure, tenMinutes());
    state.editText("5' 50%");
    EXPECT_EQ(state.prepareSave(), std::nullopt);
    EXPECT_EQ(state.structure, WorkoutText::parse("5' 50%"));
    // A successful prepareSave leaves the state dirty, so a save that fails afterwards still
    // counts as unsaved.
    EXPECT_TRUE(state.isDirty);
    state.markSaved();
    EXPECT_FALSE(state.isDirty);
    state.markEdited();
    EXPECT_TRUE(state.isDirty);
}

TEST(WorkoutEditorState, EditingSteps)
{
    WorkoutEditorState state(tenMinutes(), false);
    EXPECT_EQ(state.switchTo(Mode::steps), std::nullopt);
    // Asking for the current mode again succeeds.
    EXPECT_EQ(state.switchTo(Mode::steps), std::nullopt);
    // An empty list of steps is recorded as an error without replacing the structure.
    state.editSteps({});
    EXPECT_TRUE(state.isDirty);
    EXPECT_EQ(state.stepsError, "el entrenamiento necesita al menos un paso");
    EXPECT_EQ(state.structure, tenMinutes());
    EXPECT_EQ(state.switchTo(Mode::text), "Corrige los pasos antes de cambiar a Texto (el entrenamiento necesita al menos un paso).");
    EXPECT_EQ(state.prepareSave(), "Corrige los pasos antes de guardar (el entrenamiento necesita al menos un paso).");

    state.editSteps(WorkoutText::parse("3x (1' 100% / 1' 50%)"));
    EXPECT_EQ(state.stepsError, std::nullopt);
    EXPECT_EQ(state.prepareSave(), std::nullopt);
    EXPECT_EQ(state.switchTo(Mode::text), std::nullopt);
    // A repeat typed on one line comes back as a block, with one indented step per line.
    EXPECT_EQ(state.text, "3x (\n  1' 100%\n  1' 50%\n)");
}

} // namespace
} // namespace taldo::core
