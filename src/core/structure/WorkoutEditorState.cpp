/*
 * Keeps a workout editable as text or as steps, with one structure behind both. Text edits just
 * mark a parse as pending; commitParse(), switchTo() or prepareSave() runs it. Step edits are
 * validated at once. In both cases a bad edit leaves the structure as it was and stores an error,
 * which then blocks switching sides and saving.
 */
#include "core/structure/WorkoutEditorState.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"

namespace taldo::core {

namespace {

// The printer's refusals begin with "elemento"; the editor shows them as a sentence.
std::string capitalised(std::string s)
{
    // Changes a plain ASCII letter only; the first byte of an accented letter is outside this
    // range and stays intact.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

} // namespace

WorkoutEditorState::WorkoutEditorState(LocalStructure initial, bool dirty) : structure(std::move(initial)), isDirty(dirty)
{
    if (!render())
        mode = Mode::steps;
}

bool WorkoutEditorState::render()
{
    try {
        // Runs before any text is replaced, so a refusal leaves the old text and its error as they
        // were.
        WorkoutText::checkRenderable(structure);
    } catch (const StructureError &e) {
        notRenderable = capitalised(e.message());
        return false;
    }
    notRenderable.reset();
    text = WorkoutText::render(structure);
    textError.reset();
    parsePending = false;
    return true;
}

bool WorkoutEditorState::parseText()
{
    // Pending means not yet tried, so the flag is cleared even when the parse fails.
    parsePending = false;
    try {
        // When parse() throws, the assignment never happens and the previous structure survives.
        structure = WorkoutText::parse(text);
        textError.reset();
        return true;
    } catch (const StructureError &e) {
        textError = e.text();
        return false;
    }
}

void WorkoutEditorState::editText(std::string newText)
{
    if (newText == text)
        return;
    text = std::move(newText);
    parsePending = true;
    isDirty = true;
}

void WorkoutEditorState::commitParse() { parseText(); }

void WorkoutEditorState::editSteps(LocalStructure edited)
{
    // Set before validation, so a refused edit also counts as a change.
    isDirty = true;
    try {
        StructureValidator::validate(edited);
    } catch (const StructureError &e) {
        stepsError = e.message();
        return;
    }
    structure = std::move(edited);
    stepsError.reset();
}

std::optional<std::string> WorkoutEditorState::switchTo(Mode target)
{
    if (target == mode)
        return std::nullopt;
    if (target == Mode::steps) {
        // While notRenderable is set the text does not stand for the structure, and parsing it
        // would overwrite the structure.
        if (!notRenderable && !parseText())
            return "Corrige el texto antes de cambiar a Pasos (" + *textError + ").";
        stepsError.reset();
        mode = Mode::steps;
        return std::nullopt;
    }
    if (stepsError)
        return "Corrige los pasos antes de cambiar a Texto (" + *stepsError + ").";
    // On refusal the mode stays on steps, and render() has just stored the reason returned here.
    if (!render())
        return notRenderable;
    mode = Mode::text;
    return std::nullopt;
}

std::optional<std::string> WorkoutEditorState::prepareSave()
{
    if (mode == Mode::steps)
        return stepsError ? std::optional<std::string>("Corrige los pasos antes de guardar (" + *stepsError + ").")
                          : std::nullopt;
    if (notRenderable)
        return std::nullopt;
    // Parses even when nothing is pending, so the structure to be saved matches the text on
    // screen.
    if (!parseText())
        return "Corrige el texto antes de guardar (" + *textError + ").";
    return std::nullopt;
}

} // namespace taldo::core
