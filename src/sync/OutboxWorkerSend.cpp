/*
 * Delivers one outbox item to the server and brings the local store in line with the answer. send
 * picks the path by kind: upload for a recorded ride, create for a new planned session, and direct
 * client calls for a patch or a deletion. Because an earlier attempt may have succeeded with its
 * answer lost, upload checks which activity the answer names and create looks for an existing
 * session before making one. Returning normally means the item is done, while refusals by the
 * server surface as SendError. Ride records are the state housekeeping later reads, and the cache
 * holds sessions, calendars and created ids.
 */
#include "sync/OutboxWorker.h"

#include "api/models/PlanCalendar.h"
#include "api/models/TrainerSessionsOut.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "sync/AuthSession.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/LogPrivacy.h"
#include "sync/OutboxPayload.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/RideMirror.h"
#include "sync/RideFiles.h"
#include "sync/TextLines.h"

namespace taldo::sync {

using store::OutboxItem;
using store::OutboxKind;

namespace {

// Turns any decoding error into a local SendError, so a damaged payload is reported before a
// request is made.
template <class T>
T decodePayload(const OutboxItem &item)
{
    try {
        return OutboxPayload::decode<T>(item.payload);
    } catch (const std::exception &) {
        throw OutboxWorker::SendError::local("Datos pendientes ilegibles");
    }
}

// One line of the description, trimmed of horizontal space, is the marker.
bool carriesMarker(const std::optional<std::string> &description, const std::string &marker)
{
    if (!description)
        return false;
    // The whole trimmed line has to match: the marker with spaces around it counts, the marker
    // followed by another word does not.
    for (const auto line : TextLines::splitAtBreaks(*description))
        if (TextLines::canonicallyEqual(TextLines::trimHorizontal(line), marker))
            return true;
    return false;
}

} // namespace

QCoro::Task<void> OutboxWorker::send(OutboxItem item, std::stop_token stop)
{
    switch (item.kind) {
    case OutboxKind::uploadRide: {
        // An item tried before may have reached the server with its answer
        // lost; a fresh one cannot have.
        const bool sentBefore = item.attempts > 0 || item.lastError.has_value();
        auto uploading = upload(decodePayload<UploadRidePayload>(item), sentBefore, stop);
        co_await std::move(uploading);
        co_return;
    }
    case OutboxKind::createPlanned:
        co_await create(decodePayload<CreatePlannedPayload>(item), stop);
        co_return;
    case OutboxKind::patchPlanned: {
        // The problem is copied out of the handler and thrown after it as a SendError. Past that
        // throw, changed holds a value and can be read.
        const auto patch = decodePayload<PatchPlannedPayload>(item);
        std::optional<api::Problem> refusal;
        std::optional<api::PlanSession> changed;
        try {
            auto patching = m_client.patchPlanned(patch.id, patch.body, stop);
            changed = co_await std::move(patching);
        } catch (const api::Problem &problem) {
            refusal = problem;
        }
        if (refusal)
            throw SendError::problem(*refusal);
        // An answer about another session says nothing of this change.
        if (changed->id != patch.id) {
            qCDebug(runtime::lcOutbox, "patch of %s answered with another session", privateArgument);
            throw SendError::retry(std::string(otherSessionAnswer));
        }
        co_return;
    }
    case OutboxKind::deletePlanned: {
        const auto deletion = decodePayload<DeletePlannedPayload>(item);
        std::optional<api::Problem> refusal;
        try {
            co_await m_client.deletePlanned(deletion.id, stop);
        } catch (const api::Problem &problem) {
            refusal = problem;
        }
        // A session the server no longer has is deleted already.
        if (refusal && refusal->status != 404)
            throw SendError::problem(*refusal);
        co_return;
    }
    }
}

// Runs in a fixed order: read the file, send it, confirm that the activity in the answer belongs
// to this ride, swap in the first copy's id for a duplicate, then update the record and the
// planned session. Each check before the record update throws a retry, so a doubtful answer never
// marks the ride as synced.
QCoro::Task<void> OutboxWorker::upload(UploadRidePayload payload, bool sentBefore, std::stop_token stop)
{
    // The read runs through FileThread and the lambda owns its copy of the path. An empty result
    // means there is no file to send, which is a local failure.
    auto reading = FileThread::run(m_files, [file = std::filesystem::path(payload.fitPath)] { return RideFiles::read(file); });
    std::optional<std::vector<std::uint8_t>> fit = co_await std::move(reading);
    if (!fit)
        throw SendError::local("No se encontró el archivo FIT");

    std::optional<api::TrainerUploadOut> answer;
    try {
        auto sending = m_client.uploadRide(std::move(*fit), payload.rideId, payload.plannedId, payload.protocolId, stop);
        answer = co_await std::move(sending);
    } catch (const api::Problem &problem) {
        throw SendError::problem(problem);
    }
    std::string activityId = answer->activity.id;
    // Builds the error and leaves the throw to the caller, so the three places where the local
    // store fails report it alike.
    const auto failedBookkeeping = [] {
        qCCritical(runtime::lcOutbox, "ride %s bookkeeping failed: %s", privateArgument, privateArgument);
        return SendError::retry("No se pudo actualizar la sesión local; se reintentará");
    };
    // An activity that another ride of the partition stands for is not the
    // one made of this file: the server may not hold this ride at all, and
    // taking the answer would let its files be purged. Sent again later.
    std::optional<bool> ofAnotherRide;
    // Three outcomes are kept apart: true and false are answers, while empty means the store could
    // not be read and the upload has to be retried.
    try {
        auto holding = standsForAnotherRide(payload.rideId, activityId);
        ofAnotherRide = co_await std::move(holding);
    } catch (const std::exception &) {
        ofAnotherRide.reset();
    }
    if (!ofAnotherRide)
        throw failedBookkeeping();
    if (*ofAnotherRide) {
        qCDebug(runtime::lcOutbox, "upload of %s answered with another activity", privateArgument);
        throw SendError::retry(std::string(otherActivityAnswer));
    }
    // The answer is this ride's only when the activity it names starts when
    // the ride does: an activity the server does not serve, or one of
    // another start, says nothing of this file, which is sent again.
    std::optional<store::RideRecord> ours;
    // Separates a failed read from a ride that is not there. Both leave ours empty, but only the
    // failure stops the upload.
    bool unread = false;
    try {
        auto reading = m_rides.get(payload.rideId);
        ours = co_await std::move(reading);
    } catch (const std::exception &) {
        unread = true;
    }
    if (unread)
        throw failedBookkeeping();
    // A ride gone from the partition (or without a start) has nothing to be
    // linked wrongly: the answer is taken as it is.
    const std::optional<std::int64_t> ourStart = ours ? ours->startedAtMs : std::nullopt;
    std::optional<api::TrainerRideDetailOut> served;
    std::optional<RideMirror::Start> start = RideMirror::parseStart(answer->activity.start_time);
    // The server's record of the activity: the start when the answer lacks
    // it, and whether it is a duplicate when the file may have gone before.
    if (ourStart && (!start || sentBefore)) {
        // What a failed lookup means depends on whether the answer already gave a start. Without
        // one, any failure blocks the upload. With one, the lookup only serves the duplicate
        // check: a 404 still blocks, but another problem or a failed token refresh is passed over
        // and the activity keeps its own id.
        std::optional<SendError> unknown;
        try {
            auto asking = servedRide(activityId, stop);
            served = co_await std::move(asking);
        } catch (const SendError &e) {
            unknown = e;
        } catch (const api::Problem &problem) {
            // Not served at all, or no answer to tell by while the answer
            // carried no start: nothing says the server holds this ride.
            if (problem.status == 404 || !start)
                unknown = SendError::retry(std::string(unconfirmedAnswer));
        } catch (const std::exception &) {
            if (!start)
                unknown = SendError::retry(std::string(unconfirmedAnswer));
        }
        // With a start in hand, only the unconfirmed message stops the upload; a SendError that
        // servedRide raised for other reasons is dropped here.
        if (unknown && (!start || unknown->message() == unconfirmedAnswer)) {
            qCDebug(runtime::lcOutbox, "upload of %s not confirmed", privateArgument);
            throw *unknown;
        }
        if (!start && served)
            start = RideMirror::parseStart(served->start_time);
    }
    // Reached when the server did serve the activity but its start is missing or cannot be parsed,
    // so there is nothing to compare with the ride.
    if (ourStart && !start) {
        qCDebug(runtime::lcOutbox, "upload of %s not confirmed", privateArgument);
        throw SendError::retry(std::string(unconfirmedAnswer));
    }
    if (ourStart && !RideMirror::sameStart(start->ms, *ourStart)) {
        qCDebug(runtime::lcOutbox, "upload of %s answered with another activity", privateArgument);
        throw SendError::retry(std::string(otherActivityAnswer));
    }
    // A file sent again after its answer was lost is kept by the server as
    // a duplicate of the first copy: the ride is the first copy, when the
    // server serves it and it starts when this ride does. Anything else
    // (not served, another start, no answer) keeps this copy's own id; the
    // mirror's next pass links it when the server's list says more.
    if (served && served->duplicate_of && *served->duplicate_of != activityId) {
        // served is only filled when ourStart has a value, which is why ourStart can be
        // dereferenced below without another test.
        const std::string original = *served->duplicate_of;
        bool ofThisRide = false;
        try {
            auto asking = servedRide(original, stop);
            const auto first = co_await std::move(asking);
            const auto firstStart = RideMirror::parseStart(first.start_time);
            ofThisRide = first.id == original && firstStart && RideMirror::sameStart(firstStart->ms, *ourStart);
        } catch (const std::exception &) {
            ofThisRide = false;
        }
        // The first copy must also not stand for another ride. A failed check counts as taken, so
        // the upload still completes under this copy's own id.
        bool free = false;
        if (ofThisRide) {
            try {
                auto holding = standsForAnotherRide(payload.rideId, original);
                free = !co_await std::move(holding);
            } catch (const std::exception &) {
                free = false;
            }
        }
        if (free)
            activityId = original;
    }
    // From here on the server holds the ride: a failure of the local
    // bookkeeping sends the same file again at the next attempt.
    const core::Instant now = m_clock->wall();
    // Seconds to keep the samples and files, counted from now: a setting of 7 days gives 7 * 86400
    // = 604800. The default holds when there are no settings or the read fails.
    double keep = static_cast<double>(defaultRetentionDays) * 86400;
    if (m_settings) {
        try {
            auto reading = m_settings->get<std::int64_t>(std::string(retentionDaysKey), defaultRetentionDays);
            keep = static_cast<double>(co_await std::move(reading)) * 86400;
        } catch (const std::exception &) {
            keep = static_cast<double>(defaultRetentionDays) * 86400;
        }
    }
    bool bookkept = true;
    try {
        // Sets the state, activity id and discardAfter together in one change. housekeeping purges
        // a synced ride only when all three are in place and the date has passed.
        auto changing = m_rides.change(payload.rideId, [activityId, now, keep](store::RideRecord &ride) {
            ride.activityId = activityId;
            ride.uploadedAt = now;
            ride.state = store::RideState::synced;
            ride.discardAfter = now + keep;
            ride.updatedAt = now;
        });
        co_await std::move(changing);
    } catch (const std::exception &) {
        bookkept = false;
    }
    if (!bookkept)
        throw failedBookkeeping();
    // Read again only for the summary that gives the planned session its duration. A failure here
    // costs that duration and not the upload, which is already recorded.
    std::optional<store::RideRecord> ride;
    try {
        ride = co_await m_rides.get(payload.rideId);
    } catch (const std::exception &) {
        ride.reset();
    }
    auto marking = markPlannedDone(std::move(payload), activityId, std::move(ride));
    co_await std::move(marking);
}

// Asks for an activity and, after a 401, refreshes the tokens and asks once more. A second refusal
// goes to the caller as it is, so there is no refresh loop.
QCoro::Task<api::TrainerRideDetailOut> OutboxWorker::servedRide(std::string activityId, std::stop_token stop)
{
    // The refusal is stored because the refresh below has to be awaited, and a coroutine cannot
    // await inside a catch handler.
    std::optional<api::Problem> refused;
    try {
        auto asking = m_client.ride(activityId, stop);
        co_return co_await std::move(asking);
    } catch (const api::Problem &problem) {
        refused = problem;
    }
    // Refreshing makes sense only for a 401, with an AuthSession at hand and no stop requested;
    // otherwise the first refusal is passed on.
    if (refused->status != 401 || !m_auth || stop.stop_requested())
        throw *refused;
    auto refreshing = refreshTokens(stop);
    // A value here means the refresh failed: 0 is reported as no connection and any other number
    // as an expired session. Both are retries.
    if (const std::optional<std::int64_t> refreshFailure = co_await std::move(refreshing))
        throw SendError::retry(*refreshFailure == 0 ? "Sin conexión" : std::string(sessionExpired));
    auto again = m_client.ride(activityId, stop);
    co_return co_await std::move(again);
}

// Tells whether an activity is already taken by a different ride. Store errors are not caught
// here, so each caller decides what an unreadable store means.
QCoro::Task<bool> OutboxWorker::standsForAnotherRide(core::Uuid rideId, std::string activityId)
{
    auto holding = m_rides.linkedTo(activityId);
    const std::vector<store::RideRecord> holders = co_await std::move(holding);
    if (holders.empty())
        co_return false;
    // If this ride is itself among the holders, as after an earlier attempt that got as far as
    // linking it, the activity is its own whoever else holds it.
    for (const auto &holder : holders)
        if (holder.id == rideId)
            co_return false;
    // Every holder has to be a mirrored record with this ride's start for the activity to count as
    // free. One mirrored copy with the same start gives false; add a holder that is not mirrored
    // and the result is true. If our own record is gone, the result is true as well.
    auto reading = m_rides.get(rideId);
    const std::optional<store::RideRecord> ours = co_await std::move(reading);
    // The mirror's copy of this very ride (its start is the ride's) is this ride.
    for (const auto &holder : holders)
        if (!RideMirror::mirrored(holder) || !ours || !RideMirror::sameStart(holder, *ours))
            co_return true;
    co_return false;
}

// Marks the planned session as done in the cached list only. Cache errors are logged and not
// thrown, because the ride is already linked and must not be sent again for this. No planned id,
// no cached list or no matching session simply ends it.
QCoro::Task<void> OutboxWorker::markPlannedDone(UploadRidePayload payload, std::string activityId,
                                                std::optional<store::RideRecord> ride)
{
    if (!payload.plannedId)
        co_return;
    std::optional<store::CacheEntry<api::TrainerSessionsOut>> entry;
    try {
        entry = co_await m_cache.get<api::TrainerSessionsOut>("trainer.sessions");
    } catch (const std::exception &) {
        qCCritical(runtime::lcOutbox, "sessions cache not marked done for %s: %s", privateArgument, privateArgument);
        co_return;
    }
    if (!entry)
        co_return;
    // A reference into the entry, so the change made through found is part of entry->value when
    // the whole list is written back.
    auto &items = entry->value.items;
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto &s) { return s.id == *payload.plannedId; });
    if (found == items.end())
        co_return;
    api::TrainerDoneOut done;
    done.activity_id = activityId;
    done.on_trainer = true;
    done.source = "trainer";
    done.status = "done";
    if (ride && ride->summary)
        done.duration_s = static_cast<double>(ride->summary->elapsed_s);
    found->done = done;
    found->done_activity_id = activityId;
    try {
        co_await m_cache.put("trainer.sessions", entry->value);
    } catch (const std::exception &) {
        qCCritical(runtime::lcOutbox, "sessions cache not marked done for %s: %s", privateArgument, privateArgument);
    }
}

// Avoids creating the same session twice by asking in order: the id recorded locally, the server's
// calendar by marker, then the cache if the server search failed. Only when these show no earlier
// creation is the request sent. A payload without a marker skips both searches.
QCoro::Task<void> OutboxWorker::create(CreatePlannedPayload payload, std::stop_token stop)
{
    if (co_await createdId(payload.localKey))
        co_return; // made by an earlier attempt
    if (const auto marker = payload.marker()) {
        std::optional<std::string> found;
        std::optional<SendError> searchFailure;
        try {
            auto searching = findCreated(payload.body, *marker, stop);
            found = co_await std::move(searching);
        } catch (const SendError &e) {
            searchFailure = e;
        }
        // A failed search leaves open whether the session exists, so creating one now could make a
        // second. The cache can still prove that it exists; if it does not, the search error is
        // thrown. After a stop the cache is not consulted.
        if (searchFailure) {
            if (stop.stop_requested())
                throw *searchFailure;
            auto searching = findCreatedInCache(payload.body, *marker);
            found = co_await std::move(searching);
            if (!found)
                throw *searchFailure;
        }
        if (found) {
            co_await recordCreated(payload.localKey, *found);
            co_return;
        }
    }
    std::optional<api::PlanSession> created;
    try {
        auto creating = m_client.createPlanned(payload.body, stop);
        created = co_await std::move(creating);
    } catch (const api::Problem &problem) {
        throw SendError::problem(problem);
    }
    // The id is recorded first, and read before created is moved from. A later attempt then finds
    // it and sends nothing.
    co_await recordCreated(payload.localKey, created->id);
    auto caching = cacheSession(std::move(*created));
    co_await std::move(caching);
}

// A cache error gives the same result as no entry: create goes on to the marker search, which does
// not depend on the recorded id.
QCoro::Task<std::optional<std::string>> OutboxWorker::createdId(std::string localKey)
{
    try {
        auto entry = co_await m_cache.get<std::string>(createdKey(localKey));
        if (entry)
            co_return std::move(entry->value);
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// Searches the server for a session an earlier attempt made. The calendar is asked for the single
// day of the body, and each editable session on it is fetched in full until one carries the
// marker. A refusal at either request ends the search with an error, since a partial search proves
// nothing.
QCoro::Task<std::optional<std::string>> OutboxWorker::findCreated(api::PlanSessionIn body, std::string marker,
                                                                  std::stop_token stop)
{
    std::optional<api::PlanCalendar> calendar;
    try {
        calendar = co_await m_client.calendar(body.date, body.date, stop);
    } catch (const api::Problem &problem) {
        throw SendError::problem(problem);
    }
    for (const auto &planned : calendar->planned) {
        if (planned.day != body.date || !planned.editable)
            continue;
        std::optional<api::PlanSession> session;
        try {
            session = co_await m_client.plannedSession(planned.id, stop);
        } catch (const api::Problem &problem) {
            throw SendError::problem(problem);
        }
        // The match and the id are taken before session is moved into the cache call. Sessions
        // that do not match are cached too, which feeds findCreatedInCache later.
        const bool matches = carriesMarker(session->description, marker);
        std::string id = session->id;
        auto caching = cacheSession(std::move(*session));
        co_await std::move(caching);
        if (matches)
            co_return id;
    }
    co_return std::nullopt;
}

// The same search without the server, over every cached calendar. An unreadable calendar or
// session is skipped, so an empty result only means that no proof was found, and create treats it
// that way.
QCoro::Task<std::optional<std::string>> OutboxWorker::findCreatedInCache(api::PlanSessionIn body, std::string marker)
{
    std::vector<std::string> keys;
    try {
        keys = co_await m_cache.keys("calendar.");
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    for (const auto &key : keys) {
        std::optional<api::PlanCalendar> calendar;
        try {
            auto entry = co_await m_cache.get<api::PlanCalendar>(key);
            if (entry)
                calendar = std::move(entry->value);
        } catch (const std::exception &) {
            calendar.reset();
        }
        if (!calendar)
            continue;
        for (const auto &planned : calendar->planned) {
            if (planned.day != body.date)
                continue;
            std::optional<api::PlanSession> session;
            try {
                auto entry = co_await m_cache.get<api::PlanSession>(sessionKey(planned.id));
                if (entry)
                    session = std::move(entry->value);
            } catch (const std::exception &) {
                session.reset();
            }
            if (session && carriesMarker(session->description, marker))
                co_return std::string(session->id);
        }
    }
    co_return std::nullopt;
}

// A cache write that fails is only logged, as the session itself is held by the server.
QCoro::Task<void> OutboxWorker::cacheSession(api::PlanSession session)
{
    try {
        co_await m_cache.put(sessionKey(session.id), session);
    } catch (const std::exception &) {
        qCDebug(runtime::lcOutbox, "planned session cache write failed: %s", privateArgument);
    }
}

// If this write fails the item still counts as done; should it be tried again, createdId finds
// nothing and the marker search has to recognise the session.
QCoro::Task<void> OutboxWorker::recordCreated(std::string localKey, std::string id)
{
    try {
        co_await m_cache.put(createdKey(localKey), id);
    } catch (const std::exception &) {
        qCDebug(runtime::lcOutbox, "created id cache write failed: %s", privateArgument);
    }
}

} // namespace taldo::sync
