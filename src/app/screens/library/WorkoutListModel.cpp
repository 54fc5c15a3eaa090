/*
 * Copies the library's visible workouts into rows and refreshes them when one of five library
 * signals arrives. refresh decides between a full reset, when the ids or their order differ, and
 * dataChanged for single rows. Estimate and highlight are computed in data() from the library's
 * current state, so the library must outlive this model; m_selected, m_draftOpen and m_ftp serve
 * only to notice that this state has changed.
 */
#include "app/screens/library/WorkoutListModel.h"

#include "app/models/LibraryModel.h"
#include "app/screens/library/EstimateLine.h"
#include "app/screens/library/LibraryView.h"

#include <algorithm>

namespace taldo::app {

WorkoutListModel::WorkoutListModel(LibraryModel &library, QObject *parent) : QAbstractListModel(parent), m_library(library)
{
    // A braced list needs one common type, so a signal added here must have the same signature as
    // the others.
    for (const auto signal : {&LibraryModel::workoutsChanged, &LibraryModel::folderChanged,
                              &LibraryModel::selectedIdChanged, &LibraryModel::draftChanged, &LibraryModel::ftpChanged})
        connect(&library, signal, this, &WorkoutListModel::refresh);
    refresh();
}

void WorkoutListModel::refresh()
{
    auto rows = m_library.visible();
    const bool sameRows = std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end(),
                                     [](const auto &a, const auto &b) { return a.id == b.id; });
    // Compared before the three fields are overwritten. Selecting another workout leaves the rows
    // alike but makes this false, and then all rows are announced, as the highlight leaves one and
    // reaches another.
    const bool sameLook = m_selected == m_library.selectedIdText() && m_draftOpen == (m_library.draft() != nullptr) &&
                          m_ftp == m_library.ftpValue();
    m_selected = m_library.selectedIdText();
    m_draftOpen = m_library.draft() != nullptr;
    m_ftp = m_library.ftpValue();
    if (!sameRows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Decided before the move below, which leaves rows[i] unfit for comparison.
        const bool changed = !sameLook || !(rows[i] == m_rows[i]);
        m_rows[i] = std::move(rows[i]);
        if (changed) {
            const auto at = index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
    }
}

int WorkoutListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant WorkoutListModel::data(const QModelIndex &index, int role) const
{
    // isValid rules out negative rows, so the cast to an unsigned type cannot wrap.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows.size())
        return {};
    const auto &workout = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case WorkoutIdRole:
        return QString::fromStdString(workout.id.toString());
    case NameRole:
        return QString::fromStdString(workout.name);
    case EstimateRole:
        return QString::fromStdString(EstimateLine::text(workout.structure, m_library.ftp()));
    case ChipsRole:
        return LibraryView::chipsValue(LibraryView::rowChips(workout));
    case HighlightedRole:
        return LibraryView::highlighted(m_library.selectedId(), workout.id, m_library.draft() != nullptr);
    case SpokenRole:
        return QString::fromStdString(LibraryView::spokenRow(
            workout.name, EstimateLine::text(workout.structure, m_library.ftp()), LibraryView::rowChips(workout)));
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkoutListModel::roleNames() const
{
    return {{WorkoutIdRole, "workoutId"},
            {NameRole, "name"},
            {EstimateRole, "estimate"},
            {ChipsRole, "chips"},
            {HighlightedRole, "highlighted"},
            {SpokenRole, "spoken"}};
}

} // namespace taldo::app
