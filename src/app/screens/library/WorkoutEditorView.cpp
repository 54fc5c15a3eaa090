/*
 * Works out the editor screen's title, status line and colour tokens from the draft at each read,
 * so the one signal textsChanged, sent on either of the draft's two signals or on a change of
 * draft, is enough to bring all of them up to date.
 */
#include "app/screens/library/WorkoutEditorView.h"

#include "app/models/WorkoutDraft.h"
#include "app/support/ViewValues.h"

namespace taldo::app {

WorkoutEditorView::WorkoutEditorView(QObject *parent) : QObject(parent) {}

WorkoutDraft *WorkoutEditorView::draft() const { return m_draft; }

void WorkoutEditorView::setDraft(WorkoutDraft *draft)
{
    if (draft == m_draft)
        return;
    // The old links go first, or the former draft would still trigger textsChanged here.
    disconnect(m_workout);
    disconnect(m_editor);
    m_draft = draft;
    if (draft) {
        m_workout = connect(draft, &WorkoutDraft::workoutChanged, this, &WorkoutEditorView::textsChanged);
        m_editor = connect(draft, &WorkoutDraft::editorChanged, this, &WorkoutEditorView::textsChanged);
    }
    emit draftChanged();
    emit textsChanged();
}

QString WorkoutEditorView::title() const
{
    return m_draft ? QString::fromStdString(title(m_draft->isNew(), m_draft->workout().revision)) : QString();
}

bool WorkoutEditorView::hasTextError() const { return m_draft && m_draft->editor().textError.has_value(); }

QString WorkoutEditorView::statusLine() const
{
    // The optional is read only behind hasTextError, which also covers a missing draft.
    return hasTextError() ? QString::fromStdString(*m_draft->editor().textError) : qs(helpLine);
}

QString WorkoutEditorView::borderToken() const
{
    return hasTextError() ? QStringLiteral("villarrica") : QStringLiteral("line-200");
}

QString WorkoutEditorView::statusToken() const
{
    return hasTextError() ? QStringLiteral("villarrica") : QStringLiteral("ink-200");
}

QString WorkoutEditorView::notRenderableHint() const { return qs(notRenderableText); }

} // namespace taldo::app
