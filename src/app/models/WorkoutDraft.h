#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>

#include "app/models/EditableItem.h"
#include "core/structure/LibraryWorkout.h"
#include "core/structure/WorkoutEditorState.h"
#include "runtime/Clock.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::app {

// One open edit of a library workout: the workout as edited, the stored
// copy it began from, the editor state with its text and step sides, the
// step rows, the tags as typed and the last refusal. It keeps the workout's
// structure equal to the editor's last valid structure and parses typed
// text once typing has paused for `parseDelay` on the given clock.
//
// Home: the main thread. The library model creates and owns it; the delayed
// parse holds it weakly, so a discarded draft is never parsed. Every field
// notifies only when its value changes.
class WorkoutDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("drafts come from the library model")

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY workoutChanged)
    // The folder as the field shows it: empty for none.
    Q_PROPERTY(QString folder READ folderText WRITE setFolderText NOTIFY workoutChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY workoutChanged)
    Q_PROPERTY(QString tagsText READ tagsTextForView WRITE setTagsTextFromView NOTIFY tagsTextChanged)
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString editableText READ editableTextForView NOTIFY editorChanged)
    // 0 for "Texto", 1 for "Pasos".
    Q_PROPERTY(int mode READ modeIndex NOTIFY editorChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY editorChanged)
    Q_PROPERTY(QString textError READ textError NOTIFY editorChanged)
    Q_PROPERTY(QString notRenderable READ notRenderable NOTIFY editorChanged)
    Q_PROPERTY(QString saveError READ saveErrorForView NOTIFY saveErrorChanged)
    // The workout's structure as a value for the preview and the estimate.
    Q_PROPERTY(QVariant structure READ structureValue NOTIFY workoutChanged)

public:
    static constexpr std::chrono::milliseconds parseDelay{150};

    // A draft without a stored copy (new or imported) starts dirty.
    WorkoutDraft(core::LibraryWorkout workout, std::optional<core::LibraryWorkout> stored, runtime::Clock &clock,
                 QObject *parent = nullptr);
    ~WorkoutDraft() override;

    const core::LibraryWorkout &workout() const { return m_workout; }
    // Marks the editor dirty when the value changes; the structure is the
    // draft's own and is best left as it is.
    void setWorkout(core::LibraryWorkout workout);
    const std::optional<core::LibraryWorkout> &stored() const { return m_stored; }
    const core::WorkoutEditorState &editor() const { return m_editor; }
    const std::vector<EditableItem> &items() const { return m_items; }
    const std::optional<std::string> &saveError() const { return m_saveError; }
    void setSaveError(std::optional<std::string> text);
    const std::string &tagsText() const { return m_tagsText; }
    // Every write, also of the same text, rebuilds the workout's tags.
    void setTagsText(std::string text);

    bool isNew() const { return !m_stored.has_value(); }
    const std::string &editableText() const { return m_editor.text; }
    const std::vector<EditableItem> &editableItems() const { return m_items; }
    bool parsePending() const { return m_parseStop.has_value(); }

    // Replaces the text and parses it `parseDelay` after the last change.
    void setText(std::string text);
    void parseNow();
    // Hands a whole new row list over; the validator judges its structure.
    void setItems(std::vector<EditableItem> items);
    // A refused switch leaves the mode and puts the refusal into saveError.
    void setMode(core::WorkoutEditorState::Mode mode);
    // The workout to store, or none after a refusal (then in saveError).
    std::optional<core::LibraryWorkout> readyToSave();

    // The tags a typed text stands for: pieces between commas, blanks
    // around each trimmed, empty pieces dropped.
    static std::vector<std::string> tags(std::string_view text);

    // ---- for QML ----------------------------------------------------------
    QString name() const;
    void setName(const QString &name);
    QString folderText() const;
    void setFolderText(const QString &text);
    QString description() const;
    void setDescription(const QString &text);
    QString tagsTextForView() const;
    void setTagsTextFromView(const QString &text);
    QString editableTextForView() const;
    int modeIndex() const;
    bool isDirty() const { return m_editor.isDirty; }
    QString textError() const;
    QString notRenderable() const;
    QString saveErrorForView() const;
    QVariant structureValue() const;
    Q_INVOKABLE void editText(const QString &text);
    Q_INVOKABLE void chooseMode(int mode);

signals:
    void workoutChanged();
    void editorChanged();
    void itemsChanged();
    void saveErrorChanged();
    void tagsTextChanged();

private:
    void setEditor(core::WorkoutEditorState editor);
    void setItemsValue(std::vector<EditableItem> items);
    void cancelParse();
    void synchronise();

    runtime::Clock &m_clock;
    core::LibraryWorkout m_workout;
    std::optional<core::LibraryWorkout> m_stored;
    core::WorkoutEditorState m_editor;
    std::vector<EditableItem> m_items;
    std::optional<std::string> m_saveError;
    std::string m_tagsText;
    std::optional<std::stop_source> m_parseStop;
    bool m_syncing = false;
};

} // namespace taldo::app
