/*
 * Runs the worker's pulls as coroutines that fetch from the server, write to the cache and stamp
 * what was stored. A public operation first copies the worker into its own frame and then awaits
 * the private step on that copy, while steps call each other's private forms directly. The full
 * pull takes identity and protocols first, because the sessions step reads the thresholds and the
 * catalogue they cached. Failures are collected in a PullResult, except that identity throws its
 * Problem for the caller to handle.
 */
#include "sync/PullWorker.h"

#include "api/models/ThresholdsOut.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"
#include "runtime/Clock.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "sync/AuthSession.h"
#include "sync/LogPrivacy.h"
#include "sync/RideMirror.h"

#include <cmath>
#include <limits>

namespace taldo::sync {

// The file thread and the rides turn are made once here and shared by pointer, so copies of this
// worker queue for the same turn, while a worker built separately has its own. A null auth leaves
// the account lock alone.
PullWorker::PullWorker(api::TaldoClient client, store::CacheRepository cache, store::LibraryRepository library,
                       std::optional<store::SettingsRepository> settings, AuthSession *auth,
                       const runtime::Clock &clock, std::optional<store::RideRepository> rides,
                       std::optional<std::filesystem::path> ridesDirectory, std::string athleteId)
    : m_client(std::move(client)), m_cache(std::move(cache)), m_library(std::move(library)),
      m_settings(std::move(settings)), m_auth(auth), m_clock(&clock), m_rides(std::move(rides)),
      m_ridesDirectory(std::move(ridesDirectory)), m_athleteId(std::move(athleteId)),
      m_files(std::make_shared<FileThread>()), m_ridesTurn(std::make_shared<PassTurn>())
{
}

std::string PullWorker::ftpComponent(std::optional<double> ftpW)
{
    // NaN is not <= 0, so it needs the finite check. 249.5 gives "250", and 0.4 gives "0", not
    // "none".
    if (!ftpW || !std::isfinite(*ftpW) || *ftpW <= 0)
        return "none";
    return std::to_string(core::saturatingCast<std::int64_t>(core::roundHalfAwayFromZero(*ftpW)));
}

std::string PullWorker::programKey(std::string_view plannedId, std::optional<double> ftpW)
{
    // The FTP is part of the key: after a change from 250 to 260 W the lookup for p1 misses and
    // the program is fetched anew, while 250.4 still finds "program.p1.250".
    return "program." + std::string(plannedId) + "." + ftpComponent(ftpW);
}

std::string PullWorker::protocolProgramKey(std::string_view protocolId, std::optional<double> ftpW)
{
    return "program.protocol." + std::string(protocolId) + "." + ftpComponent(ftpW);
}

std::string PullWorker::calendarKey(std::string_view from, std::string_view to)
{
    return "calendar." + std::string(from) + "." + std::string(to);
}

std::string PullWorker::stampKey(std::string_view resource)
{
    return "lastPull." + std::string(resource);
}

QCoro::Task<std::optional<double>> PullWorker::cachedFTP() const
{
    // QCoro tasks start at once, so the copy is complete before the caller gets control back and
    // can drop its worker.
    const PullWorker self = *this;
    co_return co_await self.readFTP();
}

// Takes the first bike FTP entry, else the first FTP entry of another discipline. A bike entry
// without a value in force means no FTP; the other disciplines are not tried then. An unreadable
// cache also counts as no FTP, so program keys end in "none".
QCoro::Task<std::optional<double>> PullWorker::readFTP() const
{
    std::optional<store::CacheEntry<api::ThresholdsOut>> entry;
    try {
        auto reading = m_cache.get<api::ThresholdsOut>("thresholds");
        entry = co_await std::move(reading);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!entry)
        co_return std::nullopt;
    const auto &items = entry->value.items;
    const api::ThresholdEntry *chosen = nullptr;
    for (const auto &item : items)
        if (item.metric == "ftp" && item.discipline == "bike") {
            chosen = &item;
            break;
        }
    if (!chosen)
        for (const auto &item : items)
            if (item.metric == "ftp") {
                chosen = &item;
                break;
            }
    if (!chosen || !chosen->in_force)
        co_return std::nullopt;
    co_return chosen->in_force->value;
}

QCoro::Task<void> PullWorker::pullIdentity(std::stop_token stop) const
{
    const PullWorker self = *this;
    co_await self.identity(std::move(stop));
}

QCoro::Task<void> PullWorker::identity(std::stop_token stop) const
{
    // Kept past the handler because co_await is not allowed inside a catch block, and the locking
    // has to be awaited.
    std::optional<api::Problem> failure;
    try {
        auto storingMe = store("me", co_await m_client.me(stop));
        co_await std::move(storingMe);
        // Cleared before the profile is asked for, so a 403 from a later request sets the lock
        // again and that state stays.
        if (m_auth) {
            auto clearing = runtime::callOn(m_auth, [auth = m_auth] { auth->clearLocked(); });
            co_await std::move(clearing);
        }
        auto storingProfile = store("profile", co_await m_client.profile(stop));
        co_await std::move(storingProfile);
        auto storingZones = store("zones", co_await m_client.zones(stop));
        co_await std::move(storingZones);
        auto storingThresholds = store("thresholds", co_await m_client.thresholds(stop));
        co_await std::move(storingThresholds);
    } catch (const api::Problem &problem) {
        failure = problem;
    }
    if (!failure)
        co_return;
    if (!stop.stop_requested() && (failure->status == 402 || failure->status == 403) && m_auth) {
        auto locking = runtime::callOn(m_auth, [auth = m_auth, status = failure->status] { auth->markLocked(status); });
        co_await std::move(locking);
    }
    throw *failure;
}

void PullWorker::logCacheWriteFailure()
{
    qCDebug(runtime::lcPull, "cache write %s failed: %s", privateArgument, privateArgument);
}

void PullWorker::note(PullResult &result, std::string_view resource, const api::Problem &problem,
                      const std::stop_token &stop) const
{
    if (stop.stop_requested())
        return;
    qCDebug(runtime::lcPull, "pull %s failed: %s", privateArgument, privateArgument);
    result.errors.push_back(std::string(resource) + ": " + problem.description());
}

QCoro::Task<void> PullWorker::stamp(std::string resource) const
{
    // Without settings nothing is stamped. A failed stamp write is only logged, since the data
    // itself is already in the cache.
    if (!m_settings)
        co_return;
    try {
        auto writing = m_settings->set(stampKey(resource), m_clock->wall());
        co_await std::move(writing);
    } catch (const std::exception &) {
        qCDebug(runtime::lcPull, "lastPull.%s write failed: %s", privateArgument, privateArgument);
    }
}

// Missing settings, a missing stamp and an unreadable one all count as stale, so doubt leads to a
// pull. An age of exactly 86400 s is stale, 86399 s is not.
QCoro::Task<bool> PullWorker::isStale(std::string key) const
{
    if (!m_settings)
        co_return true;
    std::optional<core::Instant> stamped;
    try {
        auto reading = m_settings->get<std::optional<core::Instant>>(std::move(key), std::nullopt);
        stamped = co_await std::move(reading);
    } catch (const std::exception &) {
        stamped = std::nullopt;
    }
    if (!stamped)
        co_return true;
    co_return m_clock->wall() - *stamped >= protocolsMaxAge;
}

QCoro::Task<PullResult> PullWorker::pullAll(std::string calendarFrom, std::string calendarTo,
                                            std::stop_token stop) const
{
    const PullWorker self = *this;
    co_return co_await self.full(std::move(calendarFrom), std::move(calendarTo), std::move(stop));
}

QCoro::Task<PullResult> PullWorker::full(std::string calendarFrom, std::string calendarTo, std::stop_token stop) const
{
    PullResult result;
    std::optional<api::Problem> failure;
    try {
        co_await identity(stop);
    } catch (const api::Problem &problem) {
        failure = problem;
    }
    // Without identity the pull ends here with one "identity" line, or with none after a stop.
    if (failure) {
        note(result, "identity", *failure, stop);
        co_return result;
    }
    // Either stale stamp pulls both. This comes before the sessions, whose protocol programs look
    // for the catalogue in the cache.
    const bool protocolsStale = co_await isStale(stampKey("protocols"));
    const bool metabolicStale = co_await isStale(stampKey("metabolic"));
    if (protocolsStale || metabolicStale)
        result.add(co_await protocols(stop));
    if (stop.stop_requested())
        co_return result;
    result.add(co_await sessionsAndPrograms(false, stop));
    if (stop.stop_requested())
        co_return result;
    result.add(co_await calendar(std::move(calendarFrom), std::move(calendarTo), stop));
    if (stop.stop_requested())
        co_return result;
    result.add(co_await ridesStep(stop));
    co_return result;
}

QCoro::Task<PullResult> PullWorker::pullRides(std::stop_token stop) const
{
    const PullWorker self = *this;
    co_return co_await self.ridesStep(std::move(stop));
}

QCoro::Task<PullResult> PullWorker::ridesStep(std::stop_token stop) const
{
    PullResult result;
    if (!m_rides || !m_ridesDirectory)
        co_return result;
    // Two passes at once would each take the other's new rides for new.
    auto waiting = m_ridesTurn->acquire(stop);
    // Held until the coroutine ends, so the next pass waits for the stamp as well. No turn means
    // no pass and an empty result.
    const std::optional<PassTurn::Held> turn = co_await std::move(waiting);
    if (!turn)
        co_return result;
    const RideMirror mirror(m_client, *m_rides, *m_ridesDirectory, m_athleteId, m_settings, *m_clock, m_files);
    auto running = mirror.run(std::move(stop));
    auto pass = co_await std::move(running);
    result.rides = pass.rides;
    // A pass with errors keeps its ride count but leaves the stamp as it was.
    if (!pass.errors.empty()) {
        result.errors = std::move(pass.errors);
        co_return result;
    }
    co_await stamp("rides");
    co_return result;
}

} // namespace taldo::sync
