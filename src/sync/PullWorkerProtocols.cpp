/*
 * Fetches the test catalogue, the metabolic profile, the bike tests' programs, the road and the
 * calendar, and writes them to the cache. The full pull calls protocols and calendar; the sessions
 * step calls pullProtocolPrograms and pullRoad, which add their error lines to its result. Where a
 * resource has a stamp, it is set only after a successful write, so a failed one leaves the old
 * stamp in place. Apart from the road, a failed write is also reported to the caller.
 */
#include "sync/PullWorker.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendar.h"
#include "core/program/ProgramRoad.h"
#include "core/program/RoadResolver.h"
#include "core/program/TrainerProgram.h"

namespace taldo::sync {

QCoro::Task<PullResult> PullWorker::pullProtocols(std::stop_token stop) const
{
    const PullWorker self = *this;
    co_return co_await self.protocols(std::move(stop));
}

// The two halves are independent: a failed catalogue is noted and the metabolic profile is still
// asked for, unless a stop came between.
QCoro::Task<PullResult> PullWorker::protocols(std::stop_token stop) const
{
    PullResult result;
    try {
        auto catalogue = co_await m_client.calibrationProtocols(stop);
        auto writing = put("protocols", std::move(catalogue));
        if (const auto failure = co_await std::move(writing))
            result.errors.push_back("protocols: " + *failure);
        else
            co_await stamp("protocols");
    } catch (const api::Problem &problem) {
        note(result, "protocols", problem, stop);
    }
    if (stop.stop_requested())
        co_return result;
    std::optional<api::MetabolicOut> metabolic;
    try {
        metabolic = co_await m_client.metabolic(stop);
    } catch (const api::Problem &problem) {
        note(result, "metabolic", problem, stop);
        co_return result;
    }
    auto writing = put("metabolic", std::move(*metabolic));
    if (const auto failure = co_await std::move(writing))
        result.errors.push_back("metabolic: " + *failure);
    else
        co_await stamp("metabolic");
    co_return result;
}

// Returns how many programs it stored, not how many bike tests there are: with four tests, three
// cached and one fetched, it returns 1. The reference must stay valid while the task runs; the
// sessions step awaits it with the result in its own frame.
QCoro::Task<std::int64_t> PullWorker::pullProtocolPrograms(bool force, std::optional<double> ftp, PullResult &into,
                                                           std::stop_token stop) const
{
    std::optional<api::CalibProtocolsOut> catalogue;
    // A forced pull skips the cached catalogue, and an unreadable one counts as missing; both lead
    // to the server.
    if (!force) {
        try {
            auto cached = co_await m_cache.get<api::CalibProtocolsOut>("protocols");
            if (cached)
                catalogue = std::move(cached->value);
        } catch (const std::exception &) {
            catalogue.reset();
        }
    }
    if (!catalogue) {
        try {
            catalogue = co_await m_client.calibrationProtocols(stop);
        } catch (const api::Problem &problem) {
            note(into, "protocols", problem, stop);
            co_return 0;
        }
        // The write gets a copy because the loop below still needs the catalogue, which is used
        // even when this write fails.
        auto writing = put("protocols", *catalogue);
        if (const auto failure = co_await std::move(writing))
            into.errors.push_back("protocols: " + *failure);
        else
            co_await stamp("protocols");
    }

    std::int64_t stored = 0;
    for (const auto &protocol : catalogue->items) {
        if (protocol.discipline != "bike")
            continue;
        if (stop.stop_requested())
            co_return stored;
        const std::string key = protocolProgramKey(protocol.id, ftp);
        const std::string resource = "program protocol " + protocol.id;
        // A cached entry is enough here, without the fingerprint that sessions have, so this step
        // replaces an entry with the same id and FTP only when forced.
        if (!force) {
            bool cached = false;
            try {
                cached = (co_await m_cache.get<core::TrainerProgram>(key)).has_value();
            } catch (const std::exception &) {
                cached = false;
            }
            if (cached)
                continue;
        }
        std::optional<core::TrainerProgram> program;
        try {
            program = co_await m_client.trainerProgram(std::nullopt, protocol.id, ftp, stop);
        } catch (const api::Problem &problem) {
            note(into, resource, problem, stop);
            // One failing test does not keep the others from being pulled.
            continue;
        }
        auto writing = put(key, std::move(*program));
        if (const auto failure = co_await std::move(writing)) {
            into.errors.push_back(resource + ": " + *failure);
            continue;
        }
        ++stored;
    }
    co_return stored;
}

// Asks for a program with no session, protocol or FTP and keeps only its road part.
QCoro::Task<void> PullWorker::pullRoad(PullResult &into, std::stop_token stop) const
{
    std::optional<core::TrainerProgram> program;
    try {
        program = co_await m_client.trainerProgram(std::nullopt, std::nullopt, std::nullopt, stop);
    } catch (const api::Problem &problem) {
        note(into, "road", problem, stop);
        co_return;
    }
    // With neither field set, the road already in the cache is left untouched.
    if (!program->road && !program->road_missing)
        co_return;
    core::CachedRoad road;
    road.road = std::move(program->road);
    road.road_missing = std::move(program->road_missing);
    auto writing = put(std::string(core::RoadResolver::cacheKey), std::move(road));
    if (co_await std::move(writing))
        logCacheWriteFailure();
}

QCoro::Task<PullResult> PullWorker::pullCalendar(std::string from, std::string to, std::stop_token stop) const
{
    const PullWorker self = *this;
    co_return co_await self.calendar(std::move(from), std::move(to), std::move(stop));
}

QCoro::Task<PullResult> PullWorker::calendar(std::string from, std::string to, std::stop_token stop) const
{
    PullResult result;
    std::optional<api::PlanCalendar> answer;
    try {
        answer = co_await m_client.calendar(from, to, stop);
    } catch (const api::Problem &problem) {
        note(result, "calendar", problem, stop);
        co_return result;
    }
    // Counted before the answer is moved into the write, and reported even if that write fails.
    const auto days = static_cast<std::int64_t>(answer->days.size());
    // Each date range has a cache entry of its own, while one stamp serves all ranges.
    auto writing = put(calendarKey(from, to), std::move(*answer));
    if (const auto failure = co_await std::move(writing))
        result.errors = {"calendar: " + *failure};
    else
        co_await stamp("calendar");
    result.calendarDays = days;
    co_return result;
}

} // namespace taldo::sync
