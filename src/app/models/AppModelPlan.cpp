/*
 * Serves the athlete's plan from the local cache and the server, and queues edits to it for
 * sending. Programs are looked up in the cache first, while a single session is asked from the
 * server first and falls back to the cache. Edits go to the outbox before they are copied into the
 * cached calendars and session, so a failed enqueue leaves the cache as it was. Methods that
 * return to the model's cache after an await hold the model in a QPointer and note the athlete at
 * the start; cacheOf then refuses the partition if the model is gone or the athlete has changed.
 */
#include "app/models/AppModel.h"

#include "api/models/ThresholdsOut.h"
#include "app/models/CachedValue.h"
#include "app/support/LocalDate.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/OutboxPayload.h"
#include "sync/OutboxWorker.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/PullWorker.h"

#include <QPointer>

#include <algorithm>

namespace taldo::app {

namespace {

constexpr const char *noAnswer = "Sin conexión. Inténtalo de nuevo.";

// A request that got no answer is worded for the athlete; any other problem
// is kept as the server gave it.
api::Problem worded(api::Problem problem)
{
    // The status stays 0, so a caller can still tell a missing answer from a refusal; only the
    // text changes.
    if (problem.status == 0)
        return api::Problem(0, noAnswer);
    return problem;
}

// The cache of the partition that `athlete` had open, while it still has it.
std::optional<store::CacheRepository> cacheOf(const QPointer<AppModel> &model, const std::string &athlete)
{
    // An await may outlast the model or a change of athlete, so callers ask again after awaiting
    // instead of trusting an earlier result.
    if (!model || model->athleteId() != athlete)
        return std::nullopt;
    return model->cache();
}

} // namespace

bool AppModel::mayAskServer() const
{
    // Every state except SignedOut passes, so an expired or locked session is still tried and the
    // server's answer decides.
    return reachability().isOnline() && !std::holds_alternative<sync::SignedOut>(m_authState);
}

std::string AppModel::todayISO(core::Instant date) { return LocalDate::isoDay(date); }

// Empty when no cache is open, no thresholds are stored or no FTP is in force. The caller cannot
// tell these apart; fetchProgram carries the empty value on into the program key.
QCoro::Task<std::optional<double>> AppModel::cachedFTP()
{
    if (!m_cache)
        co_return std::nullopt;
    auto read = CachedValue::read<api::ThresholdsOut>(*m_cache, "thresholds");
    const auto entry = co_await std::move(read);
    if (!entry)
        co_return std::nullopt;
    const auto ftp = api::thresholdInForce(entry->value, "ftp");
    co_return ftp ? std::optional(ftp->value) : std::nullopt;
}

QCoro::Task<std::set<std::string>> AppModel::cachedProgramKeys()
{
    if (!m_cache)
        co_return {};
    auto list = CachedValue::keys(*m_cache, "program.");
    const auto keys = co_await std::move(list);
    co_return std::set<std::string>(keys.begin(), keys.end());
}

QCoro::Task<AppModel::ProgramResult> AppModel::plannedProgram(std::string plannedId)
{
    return fetchProgram(std::move(plannedId), std::nullopt);
}

QCoro::Task<AppModel::ProgramResult> AppModel::protocolProgram(std::string protocolId)
{
    return fetchProgram(std::nullopt, std::move(protocolId));
}

// plannedProgram and protocolProgram each fill one id and leave the other empty; the planned id
// wins if both are set. The result holds a program, a problem or neither, and neither means that
// nothing was cached and the server could not be asked.
QCoro::Task<AppModel::ProgramResult> AppModel::fetchProgram(std::optional<std::string> plannedId,
                                                            std::optional<std::string> protocolId)
{
    QPointer<AppModel> self(this);
    // The member may name another athlete once an await ends, so later checks compare against this
    // copy.
    const std::string athlete = m_athleteId;
    auto readFtp = cachedFTP();
    const auto ftp = co_await std::move(readFtp);
    // The FTP is part of the key: a program built for another FTP is not found.
    const std::string key = plannedId ? sync::PullWorker::programKey(*plannedId, ftp)
                                      : sync::PullWorker::protocolProgramKey(protocolId.value_or(""), ftp);
    if (const auto cache = cacheOf(self, athlete)) {
        // A cached program is taken as it is, however old.
        auto read = CachedValue::read<core::TrainerProgram>(*cache, key);
        if (auto hit = co_await std::move(read))
            co_return ProgramResult{std::move(hit->value), std::nullopt};
    }
    if (!self || !self->mayAskServer())
        co_return {};
    // The copy lives in the coroutine, so the request does not depend on a model that may be gone
    // before the answer comes.
    const api::TaldoClient client = self->m_client;
    std::optional<api::Problem> problem;
    try {
        auto request = client.trainerProgram(std::move(plannedId), std::move(protocolId), ftp);
        auto fetched = co_await std::move(request);
        // If the partition has closed meanwhile, the program is still returned but not stored,
        // which keeps one athlete's data out of another's cache.
        if (auto cache = cacheOf(self, athlete)) {
            auto write = CachedValue::write(*cache, key, fetched);
            co_await std::move(write);
        }
        co_return ProgramResult{std::move(fetched), std::nullopt};
    } catch (const api::Problem &failure) {
        problem = worded(failure);
    }
    co_return ProgramResult{std::nullopt, std::move(problem)};
}

// Returns the calendars that could be read, oldest fetch first, so the last one is the most
// recent. Entries that do not read are skipped, and if the partition closes halfway the ones
// already read are still returned.
QCoro::Task<std::vector<store::CacheEntry<api::PlanCalendar>>> AppModel::cachedCalendars()
{
    QPointer<AppModel> self(this);
    const std::string athlete = m_athleteId;
    std::vector<store::CacheEntry<api::PlanCalendar>> out;
    if (!m_cache)
        co_return out;
    auto list = CachedValue::keys(*m_cache, "calendar.");
    const auto keys = co_await std::move(list);
    for (const auto &key : keys) {
        const auto cache = cacheOf(self, athlete);
        if (!cache)
            break;
        auto read = CachedValue::read<api::PlanCalendar>(*cache, key);
        if (auto entry = co_await std::move(read))
            out.push_back(std::move(*entry));
    }
    // Stable, so calendars with the same fetch time keep the order in which their keys were
    // listed.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a.fetchedAt < b.fetchedAt; });
    co_return out;
}

// The result can hold both a cached session and a problem: the copy to show and the reason it may
// be out of date. When the server may not be asked, the cached copy comes back with no problem
// set.
QCoro::Task<AppModel::SessionResult> AppModel::refreshPlannedSession(std::string id)
{
    QPointer<AppModel> self(this);
    const std::string athlete = m_athleteId;
    const std::string key = sync::OutboxWorker::sessionKey(id);
    // Set in the handler and read after it, because the fallback awaits the cache and C++ does not
    // allow co_await inside a catch block.
    std::optional<api::Problem> problem;
    if (mayAskServer()) {
        const api::TaldoClient client = m_client;
        try {
            // Stored as the server sent it: edits still in the outbox are
            // not laid over it.
            auto request = client.plannedSession(id);
            auto session = co_await std::move(request);
            if (auto cache = cacheOf(self, athlete)) {
                auto write = CachedValue::write(*cache, key, session);
                co_await std::move(write);
            }
            co_return SessionResult{std::move(session), std::nullopt};
        } catch (const api::Problem &failure) {
            problem = worded(failure);
        }
    }
    std::optional<api::PlanSession> cached;
    if (auto cache = cacheOf(self, athlete)) {
        auto read = CachedValue::read<api::PlanSession>(*cache, key);
        if (auto entry = co_await std::move(read))
            cached = std::move(entry->value);
    }
    co_return SessionResult{std::move(cached), std::move(problem)};
}

// True means the edit is in the outbox, or that there was nothing to change; it says nothing about
// the cached copies. Once the enqueue has succeeded every return is true, even if the model has
// gone or no session is cached.
QCoro::Task<bool> AppModel::queuePatch(std::string id, api::PlanSessionPatch patch)
{
    if (patch == api::PlanSessionPatch{})
        co_return true;
    QPointer<AppModel> self(this);
    const std::string athlete = m_athleteId;
    // Held locally so that the worker outlives the model if that goes while the enqueue is
    // running.
    const auto worker = m_outboxWorker;
    if (!worker)
        co_return false;
    try {
        auto payload = sync::OutboxPayload::encode(sync::PatchPlannedPayload{id, patch});
        auto task = worker->enqueue(store::OutboxKind::patchPlanned, std::move(payload));
        co_await std::move(task);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!self)
        co_return true;
    // The lambda refers to id and patch in this coroutine's frame, which stays alive because the
    // mirroring is awaited here. An unset field means no change: a patch with only a date moves
    // the planned day and leaves name and key alone.
    auto mirror = self->mirrorIntoCalendars(athlete, [&](api::PlanCalendar &calendar) {
        for (auto &planned : calendar.planned) {
            if (planned.id != id)
                continue;
            if (patch.date)
                planned.day = *patch.date;
            if (patch.name)
                planned.name = patch.name;
            if (patch.key)
                planned.key = *patch.key;
        }
    });
    co_await std::move(mirror);
    const std::string key = sync::OutboxWorker::sessionKey(id);
    auto cache = cacheOf(self, athlete);
    if (!cache)
        co_return true;
    auto read = CachedValue::read<api::PlanSession>(*cache, key);
    auto entry = co_await std::move(read);
    if (!entry)
        co_return true;
    // Same rule as for the calendars, with the description added, which the calendar mirror does
    // not carry.
    api::PlanSession &session = entry->value;
    if (patch.date)
        session.date = *patch.date;
    if (patch.name)
        session.name = patch.name;
    if (patch.description)
        session.description = patch.description;
    if (patch.key)
        session.key = *patch.key;
    // Asked again because the read above was an await; the edited copy must not land in a
    // partition opened since.
    if (auto current = cacheOf(self, athlete)) {
        auto write = CachedValue::write(*current, key, std::move(session));
        co_await std::move(write);
    }
    co_return true;
}

// Queues first and edits the cache second. False means that nothing was queued and the cached
// session is untouched; after a successful enqueue the result stays true.
QCoro::Task<bool> AppModel::queueDelete(std::string id)
{
    QPointer<AppModel> self(this);
    const std::string athlete = m_athleteId;
    const auto worker = m_outboxWorker;
    if (!worker)
        co_return false;
    try {
        auto payload = sync::OutboxPayload::encode(sync::DeletePlannedPayload{id});
        auto task = worker->enqueue(store::OutboxKind::deletePlanned, std::move(payload));
        co_await std::move(task);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!self)
        co_return true;
    auto mirror = self->mirrorIntoCalendars(athlete, [&](api::PlanCalendar &calendar) {
        std::erase_if(calendar.planned, [&](const auto &planned) { return planned.id == id; });
    });
    co_await std::move(mirror);
    if (auto cache = cacheOf(self, athlete)) {
        try {
            auto task = cache->remove(sync::OutboxWorker::sessionKey(id));
            co_await std::move(task);
        } catch (const std::exception &) {
            // The deletion is queued; the stale copy goes with the next pull.
        }
    }
    co_return true;
}

// Takes the athlete from the caller, who noted it before its own awaits; reading it here could
// pick up a newer one. The change runs once for each calendar that reads, so it must cope with
// calendars that lack the session.
QCoro::Task<void> AppModel::mirrorIntoCalendars(std::string athlete, std::function<void(api::PlanCalendar &)> change)
{
    QPointer<AppModel> self(this);
    const auto listing = cacheOf(self, athlete);
    if (!listing)
        co_return;
    auto list = CachedValue::keys(*listing, "calendar.");
    const auto keys = co_await std::move(list);
    // Every calendar that reads is written back, holding the session or not.
    for (const auto &key : keys) {
        const auto cache = cacheOf(self, athlete);
        if (!cache)
            co_return;
        auto read = CachedValue::read<api::PlanCalendar>(*cache, key);
        auto entry = co_await std::move(read);
        // An entry that does not read is left as it is and the others still get the change.
        if (!entry)
            continue;
        change(entry->value);
        if (const auto current = cacheOf(self, athlete)) {
            auto write = CachedValue::write(*current, key, std::move(entry->value));
            co_await std::move(write);
        }
    }
}

// Maps each planned session id to the latest finished ride recorded for it here. Only the 50 rides
// that the list call returns at most are looked at, and a failed read gives an empty map.
QCoro::Task<std::map<std::string, store::RideRecord>> AppModel::localDoneRides(std::int64_t days)
{
    std::map<std::string, store::RideRecord> out;
    if (!m_rides)
        co_return out;
    const auto rides = *m_rides;
    // Whole days of 86400 seconds back from now, not calendar days: 7 days gives now minus 604800
    // seconds, whatever the local midnight.
    const double cutoffSeconds = clock().wall().unixSeconds() - static_cast<double>(days) * 86400;
    std::vector<store::RideRecord> recent;
    try {
        auto task = rides.list(50);
        recent = co_await std::move(task);
    } catch (const std::exception &) {
        co_return out;
    }
    for (auto &ride : recent) {
        const bool finished = ride.state == store::RideState::savedLocal ||
                              ride.state == store::RideState::syncPending || ride.state == store::RideState::synced;
        // Start times are in milliseconds and the cutoff is in seconds, hence the division. The
        // presence checks come first, as the division and the lines below dereference these
        // fields.
        if (!finished || !ride.summary || !ride.program.planned_id || !ride.startedAtMs ||
            static_cast<double>(*ride.startedAtMs) / 1000.0 < cutoffSeconds)
            continue;
        // Copied out before the ride is moved into the map, which would otherwise take the key
        // with it.
        const std::string plannedId = *ride.program.planned_id;
        const auto found = out.find(plannedId);
        // For starts at 1000 and 5000 ms the ride from 5000 stays, in whichever order they come;
        // on equal starts the first one listed stays.
        if (found == out.end())
            out.emplace(plannedId, std::move(ride));
        else if (found->second.startedAtMs.value_or(0) < *ride.startedAtMs)
            found->second = std::move(ride);
    }
    co_return out;
}

} // namespace taldo::app
