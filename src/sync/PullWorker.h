#pragma once

#include "api/Problem.h"
#include "api/TaldoClient.h"
#include "store/CacheRepository.h"
#include "store/LibraryRepository.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "sync/FileThread.h"
#include "sync/PassTurn.h"
#include "sync/PullResult.h"

#include <QCoro/QCoroTask>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace taldo::runtime {
class Clock;
}

namespace taldo::sync {

class AuthSession;

// Brings one athlete's server data into the partition's API cache: identity,
// test protocols and the metabolic profile, the day's planned sessions and
// their programs, the programs of the bike tests, the virtual road and the
// calendar; the full pull then mirrors the server's rides into the ride table.
//
// A plain value, copied freely: the app core builds one per open partition
// and screen models call its operations on copies. Every operation works on
// a copy of its own, so the worker it was called on may go meanwhile. Calls
// run in the calling task, one request or store call at a time, from any
// thread with an event loop; nothing blocks it. They never fail: problems
// become the result's error lines (pullIdentity passes its Problem on). A
// stop request is looked at between steps, and problems noted after it are
// dropped. Logs in "pull" keep identifiers and error texts private.
//
// The auth session and the clock must outlive the worker and its copies.
class PullWorker {
public:
    // The pulled resources, each with a last-pull stamp "lastPull." + name.
    static constexpr std::array<std::string_view, 10> resources{
        "me", "profile", "zones", "thresholds", "trainer.sessions", "programs", "calendar", "protocols", "metabolic",
        "rides"};
    // Age in seconds from which the protocols and the metabolic profile are pulled again.
    static constexpr double protocolsMaxAge = 86400;

    PullWorker(api::TaldoClient client, store::CacheRepository cache, store::LibraryRepository library,
               std::optional<store::SettingsRepository> settings, AuthSession *auth, const runtime::Clock &clock,
               std::optional<store::RideRepository> rides = std::nullopt,
               std::optional<std::filesystem::path> ridesDirectory = std::nullopt, std::string athleteId = {});

    // "program." + id + "." + the FTP in whole watts (halves away from zero),
    // or "none" without a finite FTP above 0.
    static std::string programKey(std::string_view plannedId, std::optional<double> ftpW);
    // "program.protocol." + id + "." + the FTP as in programKey.
    static std::string protocolProgramKey(std::string_view protocolId, std::optional<double> ftpW);
    static std::string calendarKey(std::string_view from, std::string_view to);
    // The setting key of a resource's stamp.
    static std::string stampKey(std::string_view resource);

    // The in-force FTP of the cached thresholds (bike first), if any.
    QCoro::Task<std::optional<double>> cachedFTP() const;
    // Me, profile, zones and thresholds, each stored before the next is asked
    // for. A "me" answer clears the account lock; a 402 or 403 sets it.
    QCoro::Task<void> pullIdentity(std::stop_token stop = {}) const;
    // The trainer sessions and the programs of the structured ones that are
    // missing or changed; then the bike tests' programs and the road.
    QCoro::Task<PullResult> pullSessionsAndPrograms(bool force, std::stop_token stop = {}) const;
    QCoro::Task<PullResult> pullProtocols(std::stop_token stop = {}) const;
    QCoro::Task<PullResult> pullCalendar(std::string from, std::string to, std::stop_token stop = {}) const;
    QCoro::Task<PullResult> pullAll(std::string calendarFrom, std::string calendarTo, std::stop_token stop = {}) const;
    // One mirror pass at a time among this worker and its copies: a pass
    // asked for while one runs waits for it, then runs.
    QCoro::Task<PullResult> pullRides(std::stop_token stop = {}) const;

private:
    static std::string ftpComponent(std::optional<double> ftpW);

    QCoro::Task<std::optional<double>> readFTP() const;
    QCoro::Task<void> identity(std::stop_token stop) const;
    QCoro::Task<PullResult> sessionsAndPrograms(bool force, std::stop_token stop) const;
    QCoro::Task<PullResult> protocols(std::stop_token stop) const;
    QCoro::Task<std::int64_t> pullProtocolPrograms(bool force, std::optional<double> ftp, PullResult &into,
                                                   std::stop_token stop) const;
    QCoro::Task<void> pullRoad(PullResult &into, std::stop_token stop) const;
    QCoro::Task<PullResult> calendar(std::string from, std::string to, std::stop_token stop) const;
    QCoro::Task<PullResult> full(std::string calendarFrom, std::string calendarTo, std::stop_token stop) const;
    QCoro::Task<PullResult> ridesStep(std::stop_token stop) const;
    QCoro::Task<bool> isStale(std::string key) const;

    // Writes the value and then its stamp; a failed write is only logged.
    template <class T>
    QCoro::Task<void> store(std::string key, T value) const;
    // The error text of a failed cache write, or nothing when it succeeded.
    template <class T>
    QCoro::Task<std::optional<std::string>> put(std::string key, T value) const;
    static void logCacheWriteFailure();
    void note(PullResult &result, std::string_view resource, const api::Problem &problem,
              const std::stop_token &stop) const;
    QCoro::Task<void> stamp(std::string resource) const;

    api::TaldoClient m_client;
    store::CacheRepository m_cache;
    store::LibraryRepository m_library;
    std::optional<store::SettingsRepository> m_settings;
    AuthSession *m_auth;
    const runtime::Clock *m_clock;
    std::optional<store::RideRepository> m_rides;
    std::optional<std::filesystem::path> m_ridesDirectory;
    std::string m_athleteId;
    std::shared_ptr<FileThread> m_files;
    // The rides step of every copy: one mirror pass at a time.
    std::shared_ptr<PassTurn> m_ridesTurn;
};

template <class T>
QCoro::Task<void> PullWorker::store(std::string key, T value) const
{
    auto writing = put(key, std::move(value));
    if (const auto failure = co_await std::move(writing)) {
        logCacheWriteFailure();
        co_return;
    }
    auto stamping = stamp(std::move(key));
    co_await std::move(stamping);
}

template <class T>
QCoro::Task<std::optional<std::string>> PullWorker::put(std::string key, T value) const
{
    try {
        auto writing = m_cache.put(std::move(key), value);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        co_return std::string(e.what());
    }
    co_return std::nullopt;
}

} // namespace taldo::sync
