#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/structure/LibraryWorkout.h"

#include <vector>

namespace taldo::app {

class LibraryModel;

// The workout rows of the library's list column: the visible workouts in
// the model's order, each with its estimate line, its chips and whether it
// is highlighted. Rows keep their place while only their content changes.
// Main thread.
class WorkoutListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library screen")

public:
    enum Role { WorkoutIdRole = Qt::UserRole + 1, NameRole, EstimateRole, ChipsRole, HighlightedRole, SpokenRole };

    explicit WorkoutListModel(LibraryModel &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();

    LibraryModel &m_library;
    std::vector<core::LibraryWorkout> m_rows;
    // What decides the highlight and the estimates of every row.
    QString m_selected;
    bool m_draftOpen = false;
    QVariant m_ftp;
};

} // namespace taldo::app
