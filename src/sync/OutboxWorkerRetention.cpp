/*
 * Clears away rides whose keeping time has passed, along with their files. housekeeping first
 * reads the outbox to learn which rides still have an open upload, then lists the synced and
 * aborted rides and skips the protected ones. An expired aborted ride loses its record and files;
 * an expired synced ride with an activity id keeps its record but loses its samples and files.
 * Deletion goes through removeFile, which refuses paths outside the rides folder. A failure with
 * one ride is logged and the loop moves on to the next.
 */
#include "sync/OutboxWorker.h"

#include "runtime/Executor.h"
#include "runtime/LogCategories.h"
#include "store/Paths.h"
#include "sync/OutboxPayload.h"
#include "sync/RideFiles.h"

#include <set>

namespace taldo::sync {

using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;
using store::RideRecord;
using store::RideState;

namespace {

// The rides whose upload is still on its way; retention leaves them alone.
std::set<core::Uuid> protectedRides(const std::vector<OutboxItem> &items)
{
    std::set<core::Uuid> out;
    for (const auto &item : items) {
        const bool open = item.state == OutboxState::pending || item.state == OutboxState::inFlight ||
                          item.state == OutboxState::blocked;
        if (item.kind != OutboxKind::uploadRide || !open)
            continue;
        // An unreadable payload names no ride, so it adds nothing to the set and the remaining
        // items are still read.
        try {
            out.insert(OutboxPayload::decode<UploadRidePayload>(item.payload).rideId);
        } catch (const std::exception &) {
        }
    }
    return out;
}

} // namespace

QCoro::Task<void> OutboxWorker::housekeeping(std::optional<core::Instant> now)
{
    Q_ASSERT(runtime::isOnHome(this));
    // Keeps the worker alive while this coroutine is suspended, since members are used again after
    // each await.
    auto self = shared_from_this();
    const core::Instant reference = now.value_or(m_clock->wall());
    std::set<core::Uuid> protectedIds;
    std::vector<RideRecord> finished;
    // Without both lists no ride can be told from a protected one, so a failed read ends the pass
    // before anything is deleted.
    try {
        protectedIds = protectedRides(co_await m_outbox.all());
        auto listing = m_rides.list(std::vector<RideState>{RideState::synced, RideState::aborted});
        finished = co_await std::move(listing);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcOutbox, "retention: read failed: %s", e.what());
        co_return;
    }

    std::int64_t purged = 0;
    std::int64_t deleted = 0;
    for (const auto &ride : finished) {
        if (protectedIds.contains(ride.id))
            continue;
        const std::optional<std::filesystem::path> fit =
            ride.fitPath ? std::optional<std::filesystem::path>(*ride.fitPath) : std::nullopt;
        const std::optional<std::filesystem::path> journal =
            m_ridesDirectory ? std::optional(store::Paths::journal(ride.id, *m_ridesDirectory)) : std::nullopt;
        try {
            if (ride.state == RideState::aborted) {
                // The ride's own date wins over the default counted from its last update. With a
                // cutoff of 1000, a reference of 999 keeps the ride and 1000 already removes it.
                const core::Instant cutoff = ride.discardAfter.value_or(ride.updatedAt + abortedRetention);
                if (cutoff > reference)
                    continue;
                // The record goes first: if that throws, the files stay and the ride is still
                // listed for a later pass.
                auto removing = m_rides.remove(ride.id);
                co_await std::move(removing);
                co_await removeFile(fit);
                co_await removeFile(journal);
                ++deleted;
            } else if (ride.activityId && ride.discardAfter && *ride.discardAfter <= reference) {
                auto deleting = m_rides.deleteSamples(ride.id);
                co_await std::move(deleting);
                co_await removeFile(fit);
                co_await removeFile(journal);
                // Cleared last, because a ride without discardAfter no longer meets the condition
                // above. If an earlier step threw, the date remains and the next pass repeats the
                // work.
                auto clearing = m_rides.change(ride.id, [](RideRecord &r) {
                    r.fitPath.reset();
                    r.discardAfter.reset();
                });
                if (co_await std::move(clearing))
                    ++purged;
            }
        } catch (const std::exception &e) {
            qCCritical(runtime::lcOutbox, "retention: ride %s failed: %s", ride.id.toString().c_str(), e.what());
        }
    }
    if (purged + deleted > 0)
        qCInfo(runtime::lcOutbox, "retention: %lld synced rides purged, %lld aborted rides deleted",
               static_cast<long long>(purged), static_cast<long long>(deleted));
}

QCoro::Task<void> OutboxWorker::removeFile(std::optional<std::filesystem::path> file)
{
    if (!file)
        co_return;
    const std::string name = file->filename().string();
    // Only files of the rides folder are ours to remove: a stored path that
    // leads elsewhere is left alone.
    if (!m_ridesDirectory || !RideFiles::isInside(*file, *m_ridesDirectory)) {
        qCCritical(runtime::lcOutbox, "retention: cannot remove %s: outside the rides folder", name.c_str());
        co_return;
    }
    auto removing = FileThread::run(m_files, [file = *file]() -> std::optional<std::string> {
        // The error travels back as text, so a file that cannot be removed is logged below and
        // does not interrupt the ride's other steps.
        try {
            RideFiles::removeIfPresent(file);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::nullopt;
    });
    if (const auto failure = co_await std::move(removing))
        qCCritical(runtime::lcOutbox, "retention: cannot remove %s: %s", name.c_str(), failure->c_str());
}

} // namespace taldo::sync
