/*
 * Creates the worker, puts new changes in the outbox and makes stored ones due again. The enqueue
 * methods only write to the store; an item is sent later, by a pass that reads it back, and of the
 * methods here only retryNow runs such a pass itself. Uploads and creations go through a check
 * that refuses a second item for the same ride or local key. The public coroutines hold a shared
 * pointer to the worker across their awaits, and save relies on its callers for that.
 */
#include "sync/OutboxWorker.h"

#include "runtime/Executor.h"
#include "runtime/Tasks.h"
#include "runtime/LogCategories.h"
#include "sync/LogPrivacy.h"
#include "sync/OutboxPayload.h"
#include "sync/Reachability.h"

#include <algorithm>

namespace taldo::sync {

using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;

OutboxWorker::OutboxWorker(api::TaldoClient client, store::OutboxRepository outbox, store::RideRepository rides,
                           store::CacheRepository cache, Reachability &reachability, AuthSession *auth,
                           std::optional<store::SettingsRepository> settings,
                           std::optional<std::filesystem::path> ridesDirectory, AuthProblemCallback onAuthProblem,
                           runtime::Clock &clock, runtime::Duration interval, RideUploadedCallback onRideUploaded)
    : m_client(std::move(client)), m_outbox(std::move(outbox)), m_rides(std::move(rides)), m_cache(std::move(cache)),
      m_reachability(&reachability), m_auth(auth), m_settings(std::move(settings)),
      m_ridesDirectory(std::move(ridesDirectory)), m_onAuthProblem(std::move(onAuthProblem)), m_clock(&clock),
      m_interval(interval), m_onRideUploaded(std::move(onRideUploaded))
{
}

std::shared_ptr<OutboxWorker> OutboxWorker::create(api::TaldoClient client, store::OutboxRepository outbox,
                                                   store::RideRepository rides, store::CacheRepository cache,
                                                   Reachability &reachability, AuthSession *auth,
                                                   std::optional<store::SettingsRepository> settings,
                                                   std::optional<std::filesystem::path> ridesDirectory,
                                                   AuthProblemCallback onAuthProblem, runtime::Clock &clock,
                                                   runtime::Duration interval, RideUploadedCallback onRideUploaded)
{
    // std::make_shared cannot reach the private constructor, hence the plain new. The worker has
    // to be owned by a shared pointer from the start, since its coroutines call
    // shared_from_this().
    return std::shared_ptr<OutboxWorker>(new OutboxWorker(
        std::move(client), std::move(outbox), std::move(rides), std::move(cache), reachability, auth,
        std::move(settings), std::move(ridesDirectory), std::move(onAuthProblem), clock, interval,
        std::move(onRideUploaded)));
}

OutboxWorker::~OutboxWorker()
{
    // Wakes the loops out of their waits, so they end now and not at their next wake-up. No pass
    // can be running here, because runOnce holds a shared pointer to the worker until it ends.
    if (m_loop)
        m_loop->request_stop();
    if (m_sleeper)
        m_sleeper->request_stop();
}

std::string OutboxWorker::createdKey(std::string_view localKey)
{
    return "planned.created." + std::string(localKey);
}

std::string OutboxWorker::sessionKey(std::string_view serverId)
{
    return "planned.session." + std::string(serverId);
}

OutboxWorker::SendError::SendError(Kind kind, api::Problem problem, std::string message)
    : m_kind(kind), m_problem(std::move(problem)), m_message(std::move(message))
{
}

OutboxWorker::SendError OutboxWorker::SendError::problem(api::Problem problem)
{
    // Taken before the problem is moved. Inside one call the order of the arguments is not fixed,
    // and the text could be read from an emptied problem.
    std::string text = problem.description();
    return SendError(Kind::problem, std::move(problem), std::move(text));
}

OutboxWorker::SendError OutboxWorker::SendError::local(std::string message)
{
    // The problem stays empty for this kind and for retry; perform decides both from the kind and
    // the message alone.
    return SendError(Kind::local, {}, std::move(message));
}

OutboxWorker::SendError OutboxWorker::SendError::retry(std::string message)
{
    return SendError(Kind::retry, {}, std::move(message));
}

QCoro::Task<void> OutboxWorker::save(OutboxItem item)
{
    // Repository writes take no stop token: a write that has begun ends.
    try {
        // A failed write is logged and dropped, so callers carry on as if it had been stored and
        // the row keeps its earlier state. If the outcome of a send is lost this way, the row is
        // still in flight and outboxHousekeeping returns it to the queue.
        co_await m_outbox.update(item);
    } catch (const std::exception &) {
        qCDebug(runtime::lcOutbox, "outbox update %s failed: %s", privateArgument, privateArgument);
    }
}

QCoro::Task<void> OutboxWorker::enqueueUpload(UploadRidePayload payload)
{
    Q_ASSERT(runtime::isOnHome(this));
    auto self = shared_from_this();
    const core::Instant now = m_clock->wall();
    OutboxItem item(core::Uuid::random(), OutboxKind::uploadRide, OutboxPayload::encode(payload), 0, std::nullopt,
                    std::nullopt, OutboxState::pending, now);
    // The check and the insert are one transaction: two uploads of one ride
    // queued at once leave one item.
    auto sameRide = [rideId = payload.rideId](const OutboxItem &stored) {
        // A done upload does not match, so the ride can be queued again after it. A failed one
        // does match: no second item is added, and retryNow is what makes the failed one due
        // again.
        if (stored.kind != OutboxKind::uploadRide || stored.state == OutboxState::done)
            return false;
        try {
            return OutboxPayload::decode<UploadRidePayload>(stored.payload).rideId == rideId;
        } catch (const std::exception &) {
            // A stored payload that does not decode matches no ride, so it cannot keep this upload
            // out.
            return false;
        }
    };
    auto queueing = m_outbox.enqueueIfNone(std::move(item), std::move(sameRide));
    // False means a matching item was already there; the ride's state is then left alone.
    if (!co_await std::move(queueing))
        co_return;
    // A separate write after the insert: if it fails, the caller gets the error although the
    // upload is already queued.
    auto marking = m_rides.change(payload.rideId, [at = m_clock->wall()](store::RideRecord &ride) {
        // Only a locally saved ride moves to syncPending. A ride in another state keeps both its
        // state and its update time.
        if (ride.state != store::RideState::savedLocal)
            return;
        ride.state = store::RideState::syncPending;
        ride.updatedAt = at;
    });
    co_await std::move(marking);
}

QCoro::Task<void> OutboxWorker::enqueue(OutboxKind kind, std::vector<std::uint8_t> payload)
{
    Q_ASSERT(runtime::isOnHome(this));
    auto self = shared_from_this();
    // Set only for a creation whose payload decodes. A creation that does not decode is queued
    // like other kinds, without a duplicate check, as there is no local key to compare.
    std::optional<CreatePlannedPayload> creation;
    if (kind == OutboxKind::createPlanned) {
        try {
            creation = OutboxPayload::decode<CreatePlannedPayload>(payload);
        } catch (const std::exception &) {
            creation.reset();
        }
    }
    if (creation && co_await createdId(creation->localKey))
        co_return; // the session exists on the server
    OutboxItem item(core::Uuid::random(), kind, std::move(payload), 0, std::nullopt, std::nullopt,
                    OutboxState::pending, m_clock->wall());
    // Edits and deletions are queued each time, repeats included; waitsForEarlierChange later
    // keeps those of one session in order.
    if (!creation) {
        co_await m_outbox.enqueue(std::move(item));
        co_return;
    }
    auto sameCreation = [localKey = creation->localKey](const OutboxItem &stored) {
        // Failed is not among the open states, so a creation that failed can be queued again under
        // the same local key, unlike a failed upload in enqueueUpload.
        const bool open = stored.state == OutboxState::pending || stored.state == OutboxState::inFlight ||
                          stored.state == OutboxState::blocked;
        if (stored.kind != OutboxKind::createPlanned || !open)
            return false;
        try {
            return OutboxPayload::decode<CreatePlannedPayload>(stored.payload).localKey == localKey;
        } catch (const std::exception &) {
            return false;
        }
    };
    auto queueing = m_outbox.enqueueIfNone(std::move(item), std::move(sameCreation));
    co_await std::move(queueing);
}

QCoro::Task<void> OutboxWorker::retryNow(core::Uuid id)
{
    Q_ASSERT(runtime::isOnHome(this));
    auto self = shared_from_this();
    std::vector<OutboxItem> all;
    try {
        all = co_await m_outbox.all();
    } catch (const std::exception &) {
        // When the outbox cannot be read nothing is changed and no pass runs.
        co_return;
    }
    const auto found = std::find_if(all.begin(), all.end(), [&](const OutboxItem &i) { return i.id == id; });
    // An in-flight item belongs to the running pass, whose outcome would overwrite a change made
    // here. A done item has nothing left to send.
    if (found == all.end() || found->state == OutboxState::inFlight || found->state == OutboxState::done)
        co_return;
    OutboxItem item = *found;
    item.state = OutboxState::pending;
    // The count of failed attempts stays what it is: the sync screen and the
    // results card show it, and an item failing again after the athlete's
    // retry has failed that many times more.
    item.nextAttempt = m_clock->wall();
    item.updatedAt = m_clock->wall();
    co_await save(std::move(item));
    // If a pass is running already, this call returns at once but asks that pass for another
    // cycle, which finds the item due. It sends after stop() too, but not after close().
    co_await runOnce();
}

QCoro::Task<void> OutboxWorker::resumeBlocked()
{
    Q_ASSERT(runtime::isOnHome(this));
    auto self = shared_from_this();
    std::vector<OutboxItem> all;
    try {
        all = co_await m_outbox.all();
    } catch (const std::exception &) {
        co_return;
    }
    for (auto &item : all) {
        if (item.state != OutboxState::blocked)
            continue;
        item.state = OutboxState::pending;
        // A pass takes items by their due time, so the state alone would not be enough. The
        // attempt count and last error stay until the next outcome.
        item.nextAttempt = m_clock->wall();
        item.updatedAt = m_clock->wall();
        // Each item is written on its own, and save swallows errors, so one failed write does not
        // keep the others blocked.
        co_await save(std::move(item));
    }
}

} // namespace taldo::sync
