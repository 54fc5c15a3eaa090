#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QAbstractListModel>

#include "app/models/EditableItem.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

class WorkoutDraft;

// The steps of one repeat of the step list, with the step roles of
// StepListModel and the actions a step inside a repeat offers. Its parent
// list model keeps it current. Main thread.
class RepeatStepsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the step list model")

public:
    RepeatStepsModel(WorkoutDraft *draft, QObject *parent = nullptr);

    // Takes the repeat as it is now, at `index` of the draft's list.
    void update(const EditableItem &item, std::size_t index);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<WorkoutDraft> m_draft;
    EditableItem m_item;
    std::size_t m_index = 0;
};

} // namespace taldo::app
