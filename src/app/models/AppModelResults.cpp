/*
 * Handles what happens to a ride once it is recorded: queueing and retrying its upload, finding
 * the outbox item that stands for it, discarding it and exporting its FIT file. Outbox items are
 * tied to rides by decoding their payload and comparing the ride id. Methods returning an optional
 * string give the text to show the athlete, and an empty value when there is nothing to report.
 * File removal and copying run through FileThread.
 */
#include "app/models/AppModel.h"

#include "core/support/Record.h"
#include "store/Paths.h"
#include "app/support/CopyOver.h"
#include "sync/FileThread.h"
#include "sync/OutboxWorker.h"
#include "sync/UploadRidePayload.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace taldo::app {

namespace fs = std::filesystem;

namespace {

bool signedOut(const sync::AuthState &state) { return std::holds_alternative<sync::SignedOut>(state); }

// An item of another kind and a payload that does not decode both give an empty value, so one
// damaged item does not stop the search through the rest.
std::optional<sync::UploadRidePayload> uploadPayload(const store::OutboxItem &item)
{
    if (item.kind != store::OutboxKind::uploadRide)
        return std::nullopt;
    try {
        return core::json::decodeText<sync::UploadRidePayload>(
            std::string_view(reinterpret_cast<const char *>(item.payload.data()), item.payload.size()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::filesystem::path> AppModel::fitURL(const store::OutboxItem &item)
{
    if (const auto payload = uploadPayload(item))
        return fs::path(payload->fitPath);
    return std::nullopt;
}

std::optional<core::Uuid> AppModel::uploadedRide(const store::OutboxItem &item)
{
    if (const auto payload = uploadPayload(item))
        return payload->rideId;
    return std::nullopt;
}

// An empty result means the upload is queued, not that it has been sent. The checks run from the
// ride itself to the sign-in and then the local store, so the first obstacle is the one reported.
QCoro::Task<std::optional<std::string>> AppModel::queueUpload(store::RideRecord record)
{
    if (!record.fitPath)
        co_return std::string("Esta sesión no tiene archivo FIT.");
    if (signedOut(m_authState))
        co_return std::string("Inicia sesión para guardar la sesión en TALDO.");
    const auto worker = outboxWorker();
    if (!worker)
        co_return std::string("La base de datos local no está disponible.");
    sync::UploadRidePayload payload{record.id, *record.fitPath, record.program.planned_id, record.program.protocol_id};
    try {
        auto task = worker->enqueueUpload(std::move(payload));
        co_await std::move(task);
    } catch (const std::exception &error) {
        co_return "No se pudo poner en cola: " + std::string(error.what());
    }
    co_return std::nullopt;
}

// An outbox that cannot be read gives the same empty result as one with no upload for this ride.
QCoro::Task<std::optional<store::OutboxItem>> AppModel::uploadItem(core::Uuid rideId)
{
    if (!m_outbox)
        co_return std::nullopt;
    std::vector<store::OutboxItem> items;
    try {
        auto task = m_outbox->all();
        items = co_await std::move(task);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    co_return pickUploadItem(items, rideId);
}

// The first item that is not done wins at once, whatever its age; only when all are done is the
// most recently updated one taken. With items done at 10, done at 20 and failed at 5, the failed
// one is returned, so a retry stays possible.
std::optional<store::OutboxItem> AppModel::pickUploadItem(const std::vector<store::OutboxItem> &items,
                                                          const core::Uuid &rideId)
{
    // Points into the caller's vector and is copied on return, so nothing outlives the list.
    const store::OutboxItem *latestDone = nullptr;
    for (const auto &item : items) {
        const auto payload = uploadPayload(item);
        if (!payload || payload->rideId != rideId)
            continue;
        if (item.state != store::OutboxState::done)
            return item;
        if (!latestDone || latestDone->updatedAt < item.updatedAt)
            latestDone = &item;
    }
    return latestDone ? std::optional(*latestDone) : std::nullopt;
}

QCoro::Task<void> AppModel::retryUpload(store::OutboxItem item)
{
    const auto worker = outboxWorker();
    if (signedOut(m_authState) || !worker)
        co_return;
    // The item is marked for retry before the kick, so that the worker finds it when it looks.
    auto retrying = worker->retryNow(item.id);
    co_await std::move(retrying);
    auto kicking = worker->kick();
    co_await std::move(kicking);
}

// Refuses while an upload is under way, then removes the database record first and the files
// second. If the record cannot be removed, the files stay, so a listed ride does not lose its
// data.
QCoro::Task<std::optional<std::string>> AppModel::discardRide(store::RideRecord record)
{
    if (!m_rides)
        co_return std::string("La base de datos local no está disponible.");
    const store::RideRepository rides = *m_rides;
    // The caller's record may be older than the stored one, and its state decides whether
    // discarding is allowed, so the stored one is preferred.
    store::RideRecord current = record;
    try {
        auto reading = rides.get(record.id);
        if (auto stored = co_await std::move(reading))
            current = std::move(*stored);
    } catch (const std::exception &) {
        // Decide on the record passed in.
    }
    // Answers early without reading the outbox; uploadInProgress below covers the case where only
    // the outbox item shows an upload.
    if (current.state == store::RideState::syncPending)
        co_return std::string("Espera a que termine la subida.");
    auto finding = uploadItem(current.id);
    const auto item = co_await std::move(finding);
    if (uploadInProgress(current, item))
        co_return std::string("Espera a que termine la subida.");
    try {
        auto removing = rides.remove(record.id);
        co_await std::move(removing);
    } catch (const std::exception &error) {
        co_return "No se pudo descartar: " + std::string(error.what());
    }
    const std::optional<fs::path> fit = record.fitPath ? std::optional(fs::path(*record.fitPath)) : std::nullopt;
    const fs::path journal = store::Paths::journal(record.id, record.athleteId);
    auto files = std::make_shared<sync::FileThread>();
    auto removingFiles = sync::FileThread::run(files, [fit, journal] {
        // With an error code, remove does not throw on a file system error, and a file that is
        // already absent counts for nothing.
        std::error_code ignored;
        if (fit)
            fs::remove(*fit, ignored);
        fs::remove(journal, ignored);
    });
    co_await std::move(removingFiles);
    // The selection must not go on pointing to a ride that no longer exists.
    if (m_selectedRideId == record.id)
        setSelectedRideId(std::nullopt);
    co_return std::nullopt;
}

// Empty both after a successful copy and when the athlete closes the panel without an error, so an
// empty result does not prove that a file was written.
QCoro::Task<std::optional<std::string>> AppModel::exportFIT(store::RideRecord record)
{
    if (m_host.isRecording())
        co_return std::string("Disponible al terminar el entrenamiento.");
    std::error_code error;
    // The overload with an error code returns false on a file system error instead of throwing, so
    // an unreadable path is reported as missing.
    if (!record.fitPath || !fs::exists(*record.fitPath, error))
        co_return std::string("No se encontró el archivo FIT.");
    const fs::path source = *record.fitPath;
    if (!m_env.chooseFile)
        co_return std::nullopt;
    auto choosing = m_env.chooseFile(
        SavePanel{"Exportar .fit", "Exportar", source.filename().string(), FileFilter{"FIT (.fit)", {"fit"}}});
    const FileChoice destination = co_await std::move(choosing);
    if (!destination.path)
        co_return destination.error;
    auto files = std::make_shared<sync::FileThread>();
    // Captures copies of both paths, and turns an exception into text so that the caller gets a
    // message rather than a throw.
    auto copying = sync::FileThread::run(files, [source, target = *destination.path]() -> std::optional<std::string> {
        try {
            copyOver(source, target);
        } catch (const std::exception &failure) {
            return "No se pudo exportar: " + std::string(failure.what());
        }
        return std::nullopt;
    });
    co_return co_await std::move(copying);
}

// A blocked item still counts as in progress, because it is waiting to be sent; a failed one does
// not, so its ride can be discarded.
bool AppModel::uploadInProgress(const store::RideRecord &record, const std::optional<store::OutboxItem> &item)
{
    if (record.state == store::RideState::syncPending)
        return true;
    if (!item)
        return false;
    switch (item->state) {
    case store::OutboxState::pending:
    case store::OutboxState::inFlight:
    case store::OutboxState::blocked:
        return true;
    case store::OutboxState::done:
    case store::OutboxState::failed:
        return false;
    }
    // Reached only if the state holds a value outside the listed ones.
    return false;
}

} // namespace taldo::app
