#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/models/WorkoutDraft.h"
#include "core/structure/LibraryWorkout.h"
#include "runtime/Clock.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

class AppModel;

// The library screen's model: the workouts matching the search text as the
// store last gave them, every folder of the library, the folder filter, the
// selection, the open draft, the cached FTP, the last failure text and
// whether the first load has happened. It reaches the partition only
// through the app model handed to each operation.
//
// Home: the main thread. The library screen owns it through a shared
// pointer, and so does every operation while it runs: a save or a delete
// started from the screen runs to its end even when the screen goes away.
// Nothing orders overlapping operations, the last to finish decides, except
// that a refresh never shows a library older than what a save or delete of
// this model has stored. Every field notifies only when it changes, except
// `draft`, which always does.
class LibraryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library screen")

    Q_PROPERTY(QString query READ queryText WRITE setQueryText NOTIFY queryChanged)
    // The folder filter; null for all folders.
    Q_PROPERTY(QVariant folder READ folderValue NOTIFY folderChanged)
    Q_PROPERTY(QStringList folders READ folderList NOTIFY foldersChanged)
    Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY selectedIdChanged)
    Q_PROPERTY(taldo::app::WorkoutDraft *draft READ draft NOTIFY draftChanged)
    // Watts, or null.
    Q_PROPERTY(QVariant ftp READ ftpValue NOTIFY ftpChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    static constexpr std::string_view openWorkoutKey = "taldo.openWorkout";

    explicit LibraryModel(runtime::Clock &clock, QObject *parent = nullptr);
    ~LibraryModel() override;

    const std::vector<core::LibraryWorkout> &workouts() const { return m_workouts; }
    const std::vector<std::string> &folders() const { return m_folders; }
    const std::string &query() const { return m_query; }
    void setQuery(std::string query);
    const std::optional<std::string> &folder() const { return m_folder; }
    void setFolder(std::optional<std::string> folder);
    const std::optional<core::Uuid> &selectedId() const { return m_selectedId; }
    void setSelectedId(std::optional<core::Uuid> id);
    WorkoutDraft *draft() const { return m_draft.get(); }
    // Closes the open draft (its edits are dropped).
    void closeDraft();
    const std::optional<double> &ftp() const { return m_ftp; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loaded() const { return m_loaded; }

    // The selected workout among `workouts`, or none.
    const core::LibraryWorkout *selected() const;
    // `workouts` narrowed to the folder filter.
    std::vector<core::LibraryWorkout> visible() const;

    // Seeds once per partition, reads the FTP and refreshes; the first load
    // also opens the workout the user default "taldo.openWorkout" names. A
    // stopped load changes nothing more once its current step is over.
    QCoro::Task<void> load(AppModel &app, std::stop_token stop = {});
    // Reads the search result and the folders; keeps the selection while it
    // is found. A read that works clears an earlier failure text. A read
    // that a save or delete of this model overtook is made again.
    QCoro::Task<void> refresh(AppModel &app, std::stop_token stop = {});
    void edit(const core::LibraryWorkout &workout);
    void newWorkout();
    void openImported(core::LibraryWorkout workout);
    // True when the draft was stored; a refusal or failure lands in the
    // draft's saveError and keeps it open.
    QCoro::Task<bool> save(AppModel &app);
    // (The spelling "delete" is a C++ keyword.)
    QCoro::Task<void> remove(core::LibraryWorkout workout, AppModel &app);

    // A click on a folder row: the filter, then a selection among what is
    // now visible when the selected workout is not.
    void chooseFolder(std::optional<std::string> folder);

    // ---- for QML ----------------------------------------------------------
    QString queryText() const;
    void setQueryText(const QString &text);
    QVariant folderValue() const;
    QStringList folderList() const;
    QString selectedIdText() const;
    QVariant ftpValue() const;

signals:
    void workoutsChanged();
    void foldersChanged();
    void queryChanged();
    void folderChanged();
    void selectedIdChanged();
    void draftChanged();
    void ftpChanged();
    void errorChanged();
    void loadedChanged();

private:
    void setWorkouts(std::vector<core::LibraryWorkout> workouts);
    void setFolders(std::vector<std::string> folders);
    void setDraft(std::unique_ptr<WorkoutDraft> draft);
    void setFtp(std::optional<double> ftp);
    void setError(std::optional<std::string> error);
    void setLoaded(bool loaded);
    void selectFirstVisibleUnlessShown();

    runtime::Clock &m_clock;
    std::vector<core::LibraryWorkout> m_workouts;
    std::vector<std::string> m_folders;
    std::string m_query;
    std::optional<std::string> m_folder;
    std::optional<core::Uuid> m_selectedId;
    std::unique_ptr<WorkoutDraft> m_draft;
    std::optional<double> m_ftp;
    std::optional<std::string> m_error;
    bool m_loaded = false;
    // How many saves and deletes of this model have stored.
    std::uint64_t m_writes = 0;
};

} // namespace taldo::app
