/*
 * Opens and closes an athlete's partition: the database, the repositories built on it, the pull
 * and the outbox worker. openPartition and closePartition take their turn in m_partitionQueue and
 * leave the work to the methods ending in Now, which expect that turn to be held. Opening builds
 * the database first and what depends on it afterwards; closing first stops what still uses it and
 * drops the database last. The theme and the low disk warning are handled here too, as both belong
 * to opening.
 */
#include "app/models/AppModel.h"

#include "core/support/RecordCoding.h"
#include "runtime/LogCategories.h"
#include "runtime/PrivateFiles.h"
#include "runtime/Tasks.h"
#include "store/Paths.h"

namespace taldo::app {

namespace {

constexpr std::string_view themeKey = "ui.theme";
constexpr std::int64_t lowDiskMB = 200;
constexpr std::chrono::seconds outboxInterval{15};

} // namespace

// Any one of the three is enough, so a partition that is only partly there is still closed before
// a new one opens.
bool AppModel::partitionPresent() const { return m_db.has_value() || m_outboxWorker || m_pullTask.has_value(); }

// Passed to the outbox worker as a callback, and the worker may outlive the model. The pointer is
// a parameter so that the coroutine frame owns it, and a null one ends the task without effect.
QCoro::Task<void> AppModel::authProblem(QPointer<AppModel> self)
{
    if (self)
        co_await self->refreshAuthState();
}

QCoro::Task<void> AppModel::rideUploaded(QPointer<AppModel> self)
{
    if (self)
        self->backgroundPull("upload", true);
    co_return;
}

// Opens and closes run one at a time, in the order they were asked for: a
// sign-in during start-up's open waits for that open, then closes it.
QCoro::Task<void> AppModel::openPartition()
{
    // turn stays in the coroutine frame until the opening has finished, which keeps the next
    // request waiting until then.
    auto turn = co_await m_partitionQueue.acquire();
    co_await openPartitionNow();
}

QCoro::Task<void> AppModel::closePartition()
{
    auto turn = co_await m_partitionQueue.acquire();
    co_await closePartitionNow();
}

QCoro::Task<void> AppModel::openPartitionNow()
{
    // Calls closePartitionNow and not closePartition, which would wait for the turn this call is
    // already holding.
    if (partitionPresent())
        co_await closePartitionNow();

    // The athlete is announced once that athlete's repositories are in
    // place: the screens reload on it and must find them.
    std::string id = m_athleteId;
    if (const auto *signedIn = std::get_if<sync::SignedIn>(&m_authState))
        id = signedIn->userId;
    else if (std::holds_alternative<sync::SignedOut>(m_authState))
        id = std::string(store::Paths::guest);
    std::optional<store::Database> opened;
    try {
        // The file work runs through m_diskHome, with id captured by value because it is needed
        // again after the wait.
        auto opening = runtime::callOn(m_diskHome, [id] {
            // What an earlier version left readable by others becomes the user's only.
            if (const std::size_t left = runtime::PrivateFiles::tighten(store::Paths::appSupport()))
                qCWarning(runtime::lcApp, "%zu files or folders could not be made private", left);
            runtime::PrivateFiles::createFolders(store::Paths::ridesDirectory(id));
            return store::Database(store::Paths::database(id));
        });
        opened = co_await std::move(opening);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcApp, "database open failed: %s", e.what());
        setBanner(BannerLine{"No se pudo abrir la base de datos local.", design::ChipTone::bad});
        // The athlete is announced even though the opening failed; the repositories stay empty,
        // and methods that need them have to test for that.
        setAthleteId(id);
        co_return;
    }

    // From here on a member is filled before its signal goes out, so a listener that reads it at
    // once finds the new value.
    m_db = std::move(opened);
    emit dbChanged();
    m_settings.emplace(*m_db);
    emit settingsChanged();
    m_rides.emplace(*m_db);
    emit ridesChanged();
    m_cache.emplace(*m_db, *m_env.clock);
    emit cacheChanged();
    m_library.emplace(*m_db);
    emit libraryChanged();
    m_outbox.emplace(*m_db);
    emit outboxChanged();
    m_pull.emplace(m_client, *m_cache, *m_library, *m_settings, m_auth.get(), *m_env.clock, *m_rides,
                   store::Paths::ridesDirectory(id), id);
    emit pullChanged();
    const QPointer<AppModel> self(this);
    m_outboxWorker = sync::OutboxWorker::create(
        m_client, *m_outbox, *m_rides, *m_cache, *m_reachability, m_auth.get(), *m_settings,
        store::Paths::ridesDirectory(id), [self] { return authProblem(self); }, *m_env.clock,
        runtime::Duration(outboxInterval), [self](sync::UploadRidePayload) { return rideUploaded(self); });
    emit outboxWorkerChanged();
    setAthleteId(id);
    runtime::detach([worker = m_outboxWorker]() -> QCoro::Task<void> { co_await worker->housekeeping(); },
                    "outbox housekeeping");

    checkDiskSpace();

    std::string stored;
    try {
        auto reading = m_settings->get<std::string>(std::string(themeKey), "obsidiana");
        stored = co_await std::move(reading);
    } catch (const std::exception &) {
        // An empty text names no theme, so a failed read ends at the same default as an unknown
        // stored name.
        stored.clear();
    }
    applyTheme(core::parseEnum<design::Theme>(stored).value_or(design::Theme::obsidiana));

    qCInfo(runtime::lcApp, "partition open (%s)", m_athleteId == store::Paths::guest ? "guest" : "athlete");

    // When signed out, the partition serves local data alone: the worker is created but not
    // started, and nothing is pulled.
    if (!std::holds_alternative<sync::SignedOut>(m_authState)) {
        if (m_outboxWorker)
            m_outboxWorker->start();
        kickPull();
        startPeriodicPull();
    }
    if (m_settings)
        co_await reconnectRemembered(*m_settings);
}

QCoro::Task<void> AppModel::closePartitionNow()
{
    // A remembered device still waiting for the radio is this partition's.
    if (m_rememberedTask) {
        m_rememberedTask->request_stop();
        m_rememberedTask.reset();
    }
    // A ride finished just before still writes its last seconds and closes
    // its journal through this database.
    auto windingDown = m_host.windDown();
    co_await std::move(windingDown);
    // Running pulls are cancelled before the pull object and the repositories they work with are
    // dropped.
    cancelPulls();
    m_pull.reset();
    emit pullChanged();
    // Its pass, stopped, may still be on its way: the model's end waits for it.
    if (m_outboxWorker) {
        m_outboxWorker->close();
        // The list holds weak pointers, so it does not keep a closed worker alive. Expired ones
        // are removed at each closing to stop it from growing.
        std::erase_if(m_closedWorkers, [](const auto &weak) { return weak.expired(); });
        m_closedWorkers.push_back(m_outboxWorker);
    }
    m_outboxWorker.reset();
    emit outboxWorkerChanged();
    m_rides.reset();
    emit ridesChanged();
    m_library.reset();
    emit libraryChanged();
    m_cache.reset();
    emit cacheChanged();
    m_outbox.reset();
    emit outboxChanged();
    m_settings.reset();
    emit settingsChanged();
    // Last, because the repositories dropped above were made from it.
    m_db.reset();
    emit dbChanged();
    co_return;
}

QCoro::Task<void> AppModel::setTheme(design::Theme theme)
{
    // Applied before saving, so the choice takes effect even without a partition or when the write
    // fails.
    applyTheme(theme);
    if (!m_settings)
        co_return;
    try {
        auto writing = m_settings->set(std::string(themeKey), theme);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcApp, "theme not saved: %s", e.what());
    }
}

void AppModel::checkDiskSpace()
{
    const auto folder = store::Paths::appSupport(m_athleteId);
    const auto mb = m_env.freeBytes ? store::Paths::availableCapacityMB(folder, m_env.freeBytes)
                                    : store::Paths::availableCapacityMB(folder);
    // An unknown amount gives no warning. With the limit at 200, a reading of 199 MB warns and 200
    // MB does not; refusing a ride has its own, lower limit in launchRefusal.
    if (!mb || *mb >= lowDiskMB)
        return;
    qCInfo(runtime::lcApp, "low disk space: %lld MB", static_cast<long long>(*mb));
    setBanner(BannerLine{"Queda poco espacio en disco: " + std::to_string(*mb) + " MB.", design::ChipTone::warn});
}

} // namespace taldo::app
