/*
 * Holds the library screen's state and runs its reads and writes as coroutines. Both save() and
 * remove() write to the store first and then call refresh(), which rebuilds rows, folders and
 * selection from a single read of the whole library. They also raise m_writes, which refresh()
 * compares around its read to notice that the answer may be out of date. Failures of a save go to
 * the draft, those of a read or a delete to the model's own error text.
 */
#include "app/models/LibraryModel.h"

#include "app/models/AppModel.h"
#include "app/support/ViewValues.h"
#include "app/support/SentenceStart.h"
#include "core/structure/StructureError.h"
#include "core/support/Text.h"
#include "store/LibraryRepository.h"
#include "sync/LibraryEditing.h"

#include <QSettings>

#include <algorithm>

namespace taldo::app {

using core::LibraryWorkout;

namespace {


std::string described(const std::exception &error) { return error.what(); }

} // namespace

LibraryModel::LibraryModel(runtime::Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

LibraryModel::~LibraryModel() = default;

// ---- fields --------------------------------------------------------------------

void LibraryModel::setWorkouts(std::vector<LibraryWorkout> workouts)
{
    if (workouts == m_workouts)
        return;
    m_workouts = std::move(workouts);
    emit workoutsChanged();
}

void LibraryModel::setFolders(std::vector<std::string> folders)
{
    if (folders == m_folders)
        return;
    m_folders = std::move(folders);
    emit foldersChanged();
}

void LibraryModel::setQuery(std::string query)
{
    if (query == m_query)
        return;
    m_query = std::move(query);
    emit queryChanged();
}

void LibraryModel::setFolder(std::optional<std::string> folder)
{
    if (folder == m_folder)
        return;
    m_folder = std::move(folder);
    emit folderChanged();
}

void LibraryModel::setSelectedId(std::optional<core::Uuid> id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    emit selectedIdChanged();
}

// Unlike the other setters this one does not compare first, so closing when no draft is open still
// emits.
void LibraryModel::setDraft(std::unique_ptr<WorkoutDraft> draft)
{
    // The old draft goes once observers have moved to the new value.
    auto old = std::exchange(m_draft, std::move(draft));
    emit draftChanged();
}

void LibraryModel::closeDraft() { setDraft(nullptr); }

void LibraryModel::setFtp(std::optional<double> ftp)
{
    if (ftp == m_ftp)
        return;
    m_ftp = ftp;
    emit ftpChanged();
}

void LibraryModel::setError(std::optional<std::string> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void LibraryModel::setLoaded(bool loaded)
{
    if (loaded == m_loaded)
        return;
    m_loaded = loaded;
    emit loadedChanged();
}

// The pointer leads into m_workouts and dies with the next setWorkouts(). Null also when an id is
// set but the current search has left its workout out of the rows.
const LibraryWorkout *LibraryModel::selected() const
{
    if (!m_selectedId)
        return nullptr;
    const auto found = std::find_if(m_workouts.begin(), m_workouts.end(),
                                    [&](const LibraryWorkout &w) { return w.id == *m_selectedId; });
    return found == m_workouts.end() ? nullptr : &*found;
}

std::vector<LibraryWorkout> LibraryModel::visible() const
{
    if (!m_folder)
        return m_workouts;
    std::vector<LibraryWorkout> out;
    // Both sides are optionals and the filter is set here, so a workout without a folder never
    // matches.
    for (const auto &w : m_workouts)
        if (w.folder == m_folder)
            out.push_back(w);
    return out;
}

void LibraryModel::selectFirstVisibleUnlessShown()
{
    const auto shown = visible();
    const auto *current = selected();
    // visible() returns copies, so the two are matched by id and not by address.
    const bool stillShown = current && std::any_of(shown.begin(), shown.end(),
                                                   [&](const LibraryWorkout &w) { return w.id == current->id; });
    if (!stillShown)
        setSelectedId(shown.empty() ? std::nullopt : std::optional(shown.front().id));
}

// ---- operations ----------------------------------------------------------------

QCoro::Task<void> LibraryModel::load(AppModel &app, std::stop_token stop)
{
    // Seeding comes before the refresh below, so that the first read already finds the seeded
    // workouts.
    co_await app.seedLibraryIfNeeded();
    if (stop.stop_requested())
        co_return;
    std::optional<double> ftp;
    if (const auto &pull = app.pull()) {
        // The coroutine keeps its own copy, so the await does not lean on what the app model holds
        // meanwhile.
        const auto worker = *pull;
        ftp = co_await worker.cachedFTP();
        if (stop.stop_requested())
            co_return;
    }
    // Without a pull worker this clears an FTP set by an earlier load.
    setFtp(ftp);
    co_await refresh(app, stop);
    // Later loads end here, so the named workout is opened once at most. A refresh that failed
    // does not end the first load: it still counts as loaded, with the error text set.
    if (m_loaded || stop.stop_requested())
        co_return;
    setLoaded(true);
    const QVariant name = app.userDefaults().value(QString::fromUtf8(openWorkoutKey.data(), openWorkoutKey.size()));
    // An absent setting gives an invalid variant, which fails this test just as a value of another
    // type does.
    if (name.metaType().id() != QMetaType::QString)
        co_return;
    const std::string wanted = name.toString().toStdString();
    // The name must match exactly, and only rows that passed the search are looked at; of several
    // with the same name the first row wins.
    const auto found = std::find_if(m_workouts.begin(), m_workouts.end(),
                                    [&](const LibraryWorkout &w) { return w.name == wanted; });
    if (found == m_workouts.end())
        co_return;
    setSelectedId(found->id);
    edit(*found);
}

QCoro::Task<void> LibraryModel::refresh(AppModel &app, std::stop_token stop)
{
    if (!app.library())
        co_return;
    const auto library = *app.library();
    const std::string query(core::text::trimmed(m_query));
    std::vector<LibraryWorkout> all;
    std::optional<std::string> failure;
    // Reads run beside writes: a read under way when a save or delete of this
    // model stored may not hold what it stored, and answering after it would
    // undo it (the saved workout gone from the list and its selection moved
    // to the first row, an edit back to its old revision, a deleted workout
    // back). Such a read is read again.
    for (;;) {
        // Taken anew before each read. If it is 3 here and a save stores while the read is
        // suspended, m_writes is 4 afterwards, the values differ and the loop reads again.
        const auto writes = m_writes;
        try {
            all = co_await library.all();
        } catch (const std::exception &error) {
            failure = "No se pudo leer la biblioteca: " + described(error);
        }
        // A failure or a stop ends the loop even when the counts differ, because no rows are shown
        // from such a round.
        if (failure || stop.stop_requested() || writes == m_writes)
            break;
    }
    if (stop.stop_requested())
        co_return;
    if (failure) {
        // Rows, folders and selection stay as they were, so a failed read does not empty the
        // screen.
        setError(std::move(failure));
        co_return;
    }
    // One read gives both the rows and the folders: the search is a filter
    // over the whole library.
    std::vector<LibraryWorkout> found;
    for (const auto &w : all)
        if (query.empty() || store::LibraryRepository::matches(w, query))
            found.push_back(w);
    setWorkouts(std::move(found));
    std::vector<std::string> folders;
    // Built from `all`, not from `found`, so a search does not make folders disappear. Workouts
    // without a folder add nothing, and each name is taken once.
    for (const auto &w : all)
        if (w.folder && std::find(folders.begin(), folders.end(), *w.folder) == folders.end())
            folders.push_back(*w.folder);
    store::LibraryRepository::sortNamesInLibraryOrder(folders);
    setFolders(std::move(folders));
    // A filter on a folder that no longer exists would leave the list empty. It has to go before
    // the selection below, since visible() applies it.
    if (m_folder && std::find(m_folders.begin(), m_folders.end(), *m_folder) == m_folders.end())
        setFolder(std::nullopt);
    // Only a selection missing from the rows is replaced. One that is merely hidden by the folder
    // filter stays, unlike in chooseFolder().
    if (!selected()) {
        const auto shown = visible();
        setSelectedId(shown.empty() ? std::nullopt : std::optional(shown.front().id));
    }
    // The library reads again: an older failure no longer stands.
    setError(std::nullopt);
}

void LibraryModel::edit(const LibraryWorkout &workout)
{
    // The second argument is the version already in the library, which save() hands to
    // prepareSave() through stored(). New and imported workouts pass nullopt there.
    setDraft(std::make_unique<WorkoutDraft>(workout, workout, m_clock));
}

void LibraryModel::newWorkout()
{
    const auto now = m_clock.wall();
    LibraryWorkout workout;
    workout.id = core::Uuid::random();
    workout.name = "Nuevo entrenamiento";
    workout.sport = "cycling";
    workout.revision = 0;
    // Takes over the active filter, so the workout shows in the current folder once saved. With no
    // filter it has no folder.
    workout.folder = m_folder;
    workout.origin = core::WorkoutOrigin::built;
    workout.created_at = now;
    workout.updated_at = now;
    // Starts with one warm-up step of 600 s, ten minutes, at 55 to 65 percent of FTP: 110 to 130 W
    // for an FTP of 200 W. Nothing reaches the store until save().
    workout.structure.items.push_back(core::LocalItem::step(
        {.kind = core::StepKind::warmup,
         .duration_s = 600,
         .target = core::Target{core::TargetType::power, 55, 65, "pct_ftp"}}));
    setDraft(std::make_unique<WorkoutDraft>(std::move(workout), std::nullopt, m_clock));
}

void LibraryModel::openImported(LibraryWorkout workout)
{
    setDraft(std::make_unique<WorkoutDraft>(std::move(workout), std::nullopt, m_clock));
}

QCoro::Task<bool> LibraryModel::save(AppModel &app)
{
    // The draft can be closed or replaced while the store works; the QPointer then turns null
    // instead of dangling.
    const QPointer<WorkoutDraft> draft = m_draft.get();
    if (!draft || !app.library())
        co_return false;
    const auto library = *app.library();
    const auto ready = draft->readyToSave();
    if (!ready)
        co_return false;
    LibraryWorkout stored;
    std::optional<std::string> failure;
    try {
        stored = sync::LibraryEditing::prepareSave(*ready, draft->stored(), m_clock.wall());
        co_await library.save(stored);
        // Counted only after the store has answered without an exception, and before this method's
        // own refresh, whose read therefore starts from the new count.
        ++m_writes;
    } catch (const core::StructureError &error) {
        failure = sentenceStart(error.message());
    } catch (const std::exception &error) {
        failure = "No se pudo guardar: " + described(error);
    }
    if (failure) {
        // If the draft went away during the write, the failure text is dropped with it.
        if (draft)
            draft->setSaveError(std::move(failure));
        co_return false;
    }
    closeDraft();
    // Selected before the refresh, which keeps the id if the saved workout is among the new rows.
    // If the search leaves it out, refresh() moves to the first visible row.
    setSelectedId(stored.id);
    co_await refresh(app);
    co_return true;
}

// The workout is taken by value because the rows it may come from can be replaced while the delete
// is suspended.
QCoro::Task<void> LibraryModel::remove(LibraryWorkout workout, AppModel &app)
{
    if (const auto &repository = app.library()) {
        const auto library = *repository;
        std::optional<std::string> failure;
        try {
            co_await library.remove(workout.id);
            ++m_writes;
        } catch (const std::exception &error) {
            failure = "No se pudo eliminar: " + described(error);
        }
        if (failure) {
            setError(std::move(failure));
            // Leaves before the refresh, since a read that works would clear the error text just
            // set.
            co_return;
        }
    }
    // With the selection cleared, the refresh picks the first visible row. Another selected
    // workout is left alone.
    if (m_selectedId == workout.id)
        setSelectedId(std::nullopt);
    co_await refresh(app);
}

void LibraryModel::chooseFolder(std::optional<std::string> folder)
{
    // The filter goes first, because the selection is then chosen from what visible() returns
    // under it.
    setFolder(std::move(folder));
    selectFirstVisibleUnlessShown();
}

// ---- for QML -------------------------------------------------------------------

QString LibraryModel::queryText() const { return qs(m_query); }
void LibraryModel::setQueryText(const QString &text) { setQuery(text.toStdString()); }
QVariant LibraryModel::folderValue() const { return m_folder ? QVariant(qs(*m_folder)) : QVariant(); }

QStringList LibraryModel::folderList() const
{
    QStringList list;
    for (const auto &f : m_folders)
        list << qs(f);
    return list;
}

QString LibraryModel::selectedIdText() const { return m_selectedId ? qs(m_selectedId->toString()) : QString(); }
QVariant LibraryModel::ftpValue() const { return m_ftp ? QVariant(*m_ftp) : QVariant(); }

} // namespace taldo::app
