#include "sync/OutboxWorker.h"

#include "api/models/PlanCalendar.h"
#include "api/models/TrainerSessionsOut.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogCategories.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/LogPrivacy.h"
#include "sync/OutboxPayload.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/RideFiles.h"
#include "sync/TextLines.h"

namespace taldo::sync {

using store::OutboxItem;
using store::OutboxKind;

namespace {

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
        auto uploading = upload(decodePayload<UploadRidePayload>(item), stop);
        co_await std::move(uploading);
        co_return;
    }
    case OutboxKind::createPlanned:
        co_await create(decodePayload<CreatePlannedPayload>(item), stop);
        co_return;
    case OutboxKind::patchPlanned: {
        const auto patch = decodePayload<PatchPlannedPayload>(item);
        std::optional<api::Problem> refusal;
        try {
            auto patching = m_client.patchPlanned(patch.id, patch.body, stop);
            co_await std::move(patching);
        } catch (const api::Problem &problem) {
            refusal = problem;
        }
        if (refusal)
            throw SendError::problem(*refusal);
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

QCoro::Task<void> OutboxWorker::upload(UploadRidePayload payload, std::stop_token stop)
{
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
    // From here on the server holds the ride: a failure of the local
    // bookkeeping sends the same file again at the next attempt.
    const core::Instant now = m_clock->wall();
    double keep = static_cast<double>(defaultRetentionDays) * 86400;
    if (m_settings) {
        try {
            auto reading = m_settings->get<std::int64_t>(std::string(retentionDaysKey), defaultRetentionDays);
            keep = static_cast<double>(co_await std::move(reading)) * 86400;
        } catch (const std::exception &) {
            keep = static_cast<double>(defaultRetentionDays) * 86400;
        }
    }
    const std::string activityId = answer->activity.id;
    bool bookkept = true;
    try {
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
    if (!bookkept) {
        qCCritical(runtime::lcOutbox, "ride %s bookkeeping failed: %s", privateArgument, privateArgument);
        throw SendError::retry("No se pudo actualizar la sesión local; se reintentará");
    }
    std::optional<store::RideRecord> ride;
    try {
        ride = co_await m_rides.get(payload.rideId);
    } catch (const std::exception &) {
        ride.reset();
    }
    auto marking = markPlannedDone(std::move(payload), activityId, std::move(ride));
    co_await std::move(marking);
}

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
    co_await recordCreated(payload.localKey, created->id);
    auto caching = cacheSession(std::move(*created));
    co_await std::move(caching);
}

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
        const bool matches = carriesMarker(session->description, marker);
        std::string id = session->id;
        auto caching = cacheSession(std::move(*session));
        co_await std::move(caching);
        if (matches)
            co_return id;
    }
    co_return std::nullopt;
}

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

QCoro::Task<void> OutboxWorker::cacheSession(api::PlanSession session)
{
    try {
        co_await m_cache.put(sessionKey(session.id), session);
    } catch (const std::exception &) {
        qCDebug(runtime::lcOutbox, "planned session cache write failed: %s", privateArgument);
    }
}

QCoro::Task<void> OutboxWorker::recordCreated(std::string localKey, std::string id)
{
    try {
        co_await m_cache.put(createdKey(localKey), id);
    } catch (const std::exception &) {
        qCDebug(runtime::lcOutbox, "created id cache write failed: %s", privateArgument);
    }
}

} // namespace taldo::sync
