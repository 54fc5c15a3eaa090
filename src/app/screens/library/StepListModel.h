#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QAbstractListModel>

#include "app/models/EditableItem.h"
#include "app/screens/library/StepActions.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <vector>

namespace taldo::app {

class RepeatStepsModel;
class WorkoutDraft;

// The steps mode as QML sees it: one row per item of the draft's list (a
// plain step or a repeat), each repeat with a model of its own steps. Rows
// keep their place while only their content changes, so a field being
// edited is not rebuilt. Every edit goes through the rules of the step form
// and the step list and reaches the draft as one whole new list; rows are
// addressed by the ids of their item and step. Main thread.
class StepListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::WorkoutDraft *draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The validator's message for the list, first letter upper-cased.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The pickers' entries, in order.
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(QStringList targetLabels READ targetLabels CONSTANT)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        StepIdRole,
        IsRepeatRole,
        TimesRole,
        TimesTextRole,
        InnerRole,
        KindIndexRole,
        DurationTextRole,
        SecondsTextRole,
        HasDistanceRole,
        MetersTextRole,
        TargetChoiceRole,
        HasTargetRole,
        UnitLabelsRole,
        UnitIndexRole,
        ShowUnitPickerRole,
        HasRampRole,
        ShowRampToggleRole,
        FromTextRole,
        ToTextRole,
        LoTextRole,
        HiTextRole,
        HasCadenceRole,
        CadenceLoTextRole,
        CadenceHiTextRole,
        NameRole,
        NotesRole,
        CanMoveUpRole,
        CanMoveDownRole,
        CanDuplicateRole,
        CanDeleteRole,
    };

    explicit StepListModel(QObject *parent = nullptr);
    ~StepListModel() override;

    WorkoutDraft *draft() const { return m_draft; }
    void setDraft(WorkoutDraft *draft);
    QString errorText() const;
    static QStringList kindLabels();
    static QStringList targetLabels();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QHash<int, QByteArray> names();
    // The value of a step role for a step offered `actions`.
    static QVariant stepData(const EditableStep &row, const StepActions &actions, int role);

    // ---- edits of one step (stepId of the item's step) ---------------------
    Q_INVOKABLE void setKind(const QString &itemId, const QString &stepId, int index);
    // False when the text is refused: the step stays as it was.
    Q_INVOKABLE bool setDurationText(const QString &itemId, const QString &stepId, const QString &text);
    // Fields: "seconds", "meters", "lo", "hi", "from", "to", "cadenceLo", "cadenceHi".
    Q_INVOKABLE bool setNumber(const QString &itemId, const QString &stepId, const QString &field, const QString &text);
    Q_INVOKABLE void setTargetChoice(const QString &itemId, const QString &stepId, int index);
    Q_INVOKABLE void setUnit(const QString &itemId, const QString &stepId, int index);
    Q_INVOKABLE void setRamp(const QString &itemId, const QString &stepId, bool on);
    Q_INVOKABLE void setCadence(const QString &itemId, const QString &stepId, bool on);
    // Fields: "name", "notes".
    Q_INVOKABLE void setText(const QString &itemId, const QString &stepId, const QString &field, const QString &text);

    // ---- the list ------------------------------------------------------------
    Q_INVOKABLE bool setCountText(const QString &itemId, const QString &text);
    Q_INVOKABLE void setCount(const QString &itemId, int times);
    // "moveUp", "moveDown", "duplicate" or "delete" of an item (no stepId) or
    // of a step inside a repeat; an action not offered does nothing.
    Q_INVOKABLE void act(const QString &itemId, const QString &stepId, const QString &action);
    Q_INVOKABLE void addStep();
    Q_INVOKABLE void addRepeat();
    Q_INVOKABLE void addStepToRepeat(const QString &itemId);

signals:
    void draftChanged();
    void errorTextChanged();

private:
    struct Place {
        std::size_t index;
        std::size_t stepIndex;
    };
    std::optional<Place> find(const QString &itemId, const QString &stepId) const;
    template <class F>
    bool editStep(const QString &itemId, const QString &stepId, F edit);
    void refresh();
    StepActions actionsFor(std::size_t index) const;

    QPointer<WorkoutDraft> m_draft;
    std::vector<EditableItem> m_items;
    std::map<core::Uuid, std::unique_ptr<RepeatStepsModel>> m_inner;
    QMetaObject::Connection m_itemsConnection;
    QMetaObject::Connection m_editorConnection;
};

} // namespace taldo::app
