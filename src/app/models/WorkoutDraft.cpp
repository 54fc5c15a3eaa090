/*
 * Keeps two views of one workout in step: the editor state, with its text and steps, and the
 * workout value that gets stored. Each edit of the structure works on a copy of the editor, hands
 * it to setEditor() and then lets synchronise() carry the resulting structure into the workout.
 * Edits of name, folder, description and tags go the other way, through setWorkout(), which marks
 * the editor dirty. Typed text waits for a delayed parse, which parseNow(), setMode() and
 * readyToSave() cancel before they act.
 */
#include "app/models/WorkoutDraft.h"

#include "app/support/QmlStructure.h"
#include "app/support/ViewValues.h"
#include "core/support/Text.h"
#include "runtime/Tasks.h"

#include <QPointer>

namespace taldo::app {

using core::LibraryWorkout;
using core::WorkoutEditorState;

namespace {


std::string joinedTags(const std::vector<std::string> &tags)
{
    std::string out;
    for (const auto &tag : tags) {
        if (!out.empty())
            out += ", ";
        out += tag;
    }
    return out;
}

} // namespace

// The later initialisers read m_workout and m_stored, not the parameters, which are already moved
// from. This relies on the members' declaration order, with those two ahead of the editor, the
// rows and the tags text.
WorkoutDraft::WorkoutDraft(LibraryWorkout workout, std::optional<LibraryWorkout> stored, runtime::Clock &clock,
                           QObject *parent)
    : QObject(parent), m_clock(clock), m_workout(std::move(workout)), m_stored(std::move(stored)),
      m_editor(m_workout.structure, !m_stored.has_value()), m_items(EditableItem::items(m_workout.structure)),
      m_tagsText(joinedTags(m_workout.tags))
{
}

WorkoutDraft::~WorkoutDraft() { cancelParse(); }

void WorkoutDraft::setWorkout(LibraryWorkout workout)
{
    if (workout == m_workout)
        return;
    m_workout = std::move(workout);
    // A structure coming from synchronise() is the editor's own result, so it does not count as a
    // further edit here. Other changes mark the editor, and editorChanged is emitted just for the
    // step from clean to dirty.
    if (!m_syncing && !m_editor.isDirty) {
        m_editor.markEdited();
        emit editorChanged();
    }
    emit workoutChanged();
}

void WorkoutDraft::setSaveError(std::optional<std::string> text)
{
    if (text == m_saveError)
        return;
    m_saveError = std::move(text);
    emit saveErrorChanged();
}

void WorkoutDraft::setTagsText(std::string text)
{
    if (text != m_tagsText) {
        m_tagsText = std::move(text);
        emit tagsTextChanged();
    }
    // The typed text and the tags are compared separately: going from "a, b" to "a, b," notifies
    // the text, but both give the tags a and b, so the workout stays equal and the draft is not
    // marked dirty by it.
    auto workout = m_workout;
    workout.tags = tags(m_tagsText);
    setWorkout(std::move(workout));
}

std::vector<std::string> WorkoutDraft::tags(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma find() gives npos; the cap at the size makes the rest the last
        // piece and lets the loop end, where npos + 1 would wrap to 0 and start again. For "a,,b"
        // the pieces are 0-1, 2-2 (skipped) and 3-4.
        const auto comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            out.emplace_back(core::text::trimmedSpaces(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return out;
}

void WorkoutDraft::setText(std::string text)
{
    if (text == m_editor.text)
        return;
    m_editor.editText(std::move(text));
    emit editorChanged();

    // Each change restarts the wait: text typed at 0 ms and again at 100 ms is parsed once, at
    // about 250 ms. The copy in m_parseStop shares its stop state with the token the task holds.
    cancelParse();
    std::stop_source source;
    m_parseStop = source;
    runtime::detach(
        [self = QPointer<WorkoutDraft>(this), clock = &m_clock, stop = source.get_token()]() -> QCoro::Task<void> {
            co_await clock->sleep(parseDelay, stop);
            // Both checks are needed after the wait: the draft may be gone, or newer text or a
            // direct parse may have replaced this one.
            if (self && !stop.stop_requested())
                self->parseNow();
        },
        "delayed workout parse");
}

void WorkoutDraft::parseNow()
{
    cancelParse();
    auto editor = m_editor;
    editor.commitParse();
    setEditor(std::move(editor));
    synchronise();
}

void WorkoutDraft::setItems(std::vector<EditableItem> items)
{
    if (items == m_items)
        return;
    // Derived before the rows are moved away. The rows are kept as given, not rebuilt from the
    // structure.
    auto structure = EditableItem::structure(items);
    setItemsValue(std::move(items));
    auto editor = m_editor;
    editor.editSteps(std::move(structure));
    setEditor(std::move(editor));
    synchronise();
}

void WorkoutDraft::setMode(WorkoutEditorState::Mode mode)
{
    cancelParse();
    const auto before = m_editor.mode;
    auto editor = m_editor;
    auto refusal = editor.switchTo(mode);
    // Taken over even when the switch is refused, so whatever the attempt changed in the editor is
    // shown along with the refusal. A successful switch clears an earlier refusal, since the empty
    // value goes to setSaveError() too.
    setEditor(std::move(editor));
    const bool refused = refusal.has_value();
    setSaveError(std::move(refusal));
    if (refused)
        return;
    // Text may have changed the structure since the rows were last built, so entering the steps
    // side rebuilds them.
    if (before == WorkoutEditorState::Mode::text && m_editor.mode == WorkoutEditorState::Mode::steps)
        setItemsValue(EditableItem::items(m_editor.structure));
    synchronise();
}

std::optional<LibraryWorkout> WorkoutDraft::readyToSave()
{
    cancelParse();
    auto editor = m_editor;
    auto refusal = editor.prepareSave();
    setEditor(std::move(editor));
    // Must come before the return below, which hands out m_workout: without it the caller could
    // store the structure from before the last edit.
    synchronise();
    const bool refused = refusal.has_value();
    setSaveError(std::move(refusal));
    if (refused)
        return std::nullopt;
    return m_workout;
}

void WorkoutDraft::setEditor(WorkoutEditorState editor)
{
    if (editor == m_editor)
        return;
    m_editor = std::move(editor);
    emit editorChanged();
}

void WorkoutDraft::setItemsValue(std::vector<EditableItem> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    emit itemsChanged();
}

void WorkoutDraft::cancelParse()
{
    if (!m_parseStop)
        return;
    m_parseStop->request_stop();
    m_parseStop.reset();
}

void WorkoutDraft::synchronise()
{
    if (m_workout.structure == m_editor.structure)
        return;
    m_syncing = true;
    auto workout = m_workout;
    workout.structure = m_editor.structure;
    setWorkout(std::move(workout));
    m_syncing = false;
}

// ---- for QML ---------------------------------------------------------------

QString WorkoutDraft::name() const { return qs(m_workout.name); }

void WorkoutDraft::setName(const QString &name)
{
    auto workout = m_workout;
    workout.name = name.toStdString();
    setWorkout(std::move(workout));
}

QString WorkoutDraft::folderText() const { return m_workout.folder ? qs(*m_workout.folder) : QString(); }

void WorkoutDraft::setFolderText(const QString &text)
{
    auto workout = m_workout;
    // An empty field means no folder, the reverse of folderText().
    workout.folder = text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
    setWorkout(std::move(workout));
}

QString WorkoutDraft::description() const { return qs(m_workout.description); }

void WorkoutDraft::setDescription(const QString &text)
{
    auto workout = m_workout;
    workout.description = text.toStdString();
    setWorkout(std::move(workout));
}

QString WorkoutDraft::tagsTextForView() const { return qs(m_tagsText); }
void WorkoutDraft::setTagsTextFromView(const QString &text) { setTagsText(text.toStdString()); }
QString WorkoutDraft::editableTextForView() const { return qs(m_editor.text); }
int WorkoutDraft::modeIndex() const { return m_editor.mode == WorkoutEditorState::Mode::steps ? 1 : 0; }
QString WorkoutDraft::textError() const { return m_editor.textError ? qs(*m_editor.textError) : QString(); }
QString WorkoutDraft::notRenderable() const { return m_editor.notRenderable ? qs(*m_editor.notRenderable) : QString(); }
QString WorkoutDraft::saveErrorForView() const { return m_saveError ? qs(*m_saveError) : QString(); }
QVariant WorkoutDraft::structureValue() const { return qml::structureValue(m_workout.structure); }
void WorkoutDraft::editText(const QString &text) { setText(text.toStdString()); }

void WorkoutDraft::chooseMode(int mode)
{
    setMode(mode == 1 ? WorkoutEditorState::Mode::steps : WorkoutEditorState::Mode::text);
}

} // namespace taldo::app
