#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace taldo::app {

class WorkoutDraft;

// The rules of the workout editor screen over its draft: the title, and
// what stands under the text editor (the parse error, or the help line)
// with the border colour that goes with it. Holds nothing but the draft.
// Main thread.
class WorkoutEditorView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WorkoutEditorViewModel)

    Q_PROPERTY(taldo::app::WorkoutDraft *draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // The text error once a parse has run, else the help line.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY textsChanged)
    Q_PROPERTY(bool hasTextError READ hasTextError NOTIFY textsChanged)
    // "villarrica" with a text error, else "line-200".
    Q_PROPERTY(QString borderToken READ borderToken NOTIFY textsChanged)
    // The status line's colour ("villarrica" or "ink-200") and size (12 or 11).
    Q_PROPERTY(QString statusToken READ statusToken NOTIFY textsChanged)
    Q_PROPERTY(int statusSize READ statusSize NOTIFY textsChanged)
    Q_PROPERTY(QString notRenderableHint READ notRenderableHint CONSTANT)

public:
    static constexpr std::string_view helpLine =
        "Una línea por paso: 10' 55-65% warmup · 3x (30\" 120% / 90\" 60% @95rpm) · 8' rampa 60-95% · 5' libre";
    static constexpr std::string_view notRenderableText = "Edita este entrenamiento en la pestaña Pasos.";

    explicit WorkoutEditorView(QObject *parent = nullptr);

    // "Nuevo entrenamiento" for a draft without a stored copy, else
    // "Editar · revisión " and the revision.
    static std::string title(bool isNew, std::int64_t revision)
    {
        return isNew ? std::string("Nuevo entrenamiento") : "Editar · revisión " + std::to_string(revision);
    }

    WorkoutDraft *draft() const;
    void setDraft(WorkoutDraft *draft);
    QString title() const;
    QString statusLine() const;
    bool hasTextError() const;
    QString borderToken() const;
    QString statusToken() const;
    int statusSize() const { return hasTextError() ? 12 : 11; }
    QString notRenderableHint() const;

signals:
    void draftChanged();
    void textsChanged();

private:
    QPointer<WorkoutDraft> m_draft;
    QMetaObject::Connection m_workout;
    QMetaObject::Connection m_editor;
};

} // namespace taldo::app
