/*
 * Keeps a copy of one repeat for QML and turns each new state of it into a model reset or into
 * changes of single rows. Step values come from that copy, but the actions are worked out from the
 * live draft at the stored index. update() therefore has to follow a change of the draft's list,
 * or rows and actions describe different states.
 */
#include "app/screens/library/RepeatStepsModel.h"

#include "app/models/WorkoutDraft.h"
#include "app/screens/library/StepListEditor.h"
#include "app/screens/library/StepListModel.h"

#include <algorithm>

namespace taldo::app {

RepeatStepsModel::RepeatStepsModel(WorkoutDraft *draft, QObject *parent) : QAbstractListModel(parent), m_draft(draft) {}

void RepeatStepsModel::update(const EditableItem &item, std::size_t index)
{
    const auto &steps = item.steps;
    const bool sameRows = std::equal(steps.begin(), steps.end(), m_item.steps.begin(), m_item.steps.end(),
                                     [](const EditableStep &a, const EditableStep &b) { return a.id == b.id; });
    // Rows are matched by step id and order; an added, removed or swapped step resets the model.
    if (!sameRows) {
        beginResetModel();
        m_item = item;
        m_index = index;
        endResetModel();
        return;
    }
    const auto old = std::exchange(m_item, item);
    // Actions are bound to the repeat's index, so a repeat that goes from 2 to 1 refreshes its
    // rows even when no step changed.
    const bool moved = index != m_index;
    m_index = index;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (moved || !(old.steps[i] == steps[i])) {
            const auto at = this->index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
}

int RepeatStepsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_item.steps.size());
}

QVariant RepeatStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_item.steps.size())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == StepListModel::ItemIdRole)
        return QString::fromStdString(m_item.id.toString());
    const auto actions = m_draft ? StepListEditor::innerActions(*m_draft, m_index, row) : StepActions{};
    return StepListModel::stepData(m_item.steps[row], actions, role);
}

QHash<int, QByteArray> RepeatStepsModel::roleNames() const { return StepListModel::names(); }

} // namespace taldo::app
