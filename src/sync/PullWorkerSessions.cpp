/*
 * Pulls the trainer sessions, then a program for each structured one that is not current, then the
 * protocol programs and the road. Only a failed session request or a stop ends the step early;
 * later failures add a line and the work goes on. The session list, the programs and their
 * fingerprints are separate cache entries, and the last two decide what the next pass fetches.
 */
#include "sync/PullWorker.h"

#include "api/models/TrainerSessionsOut.h"
#include "core/program/TrainerProgram.h"
#include "sync/SessionFingerprint.h"

namespace taldo::sync {

QCoro::Task<PullResult> PullWorker::pullSessionsAndPrograms(bool force, std::stop_token stop) const
{
    const PullWorker self = *this;
    co_return co_await self.sessionsAndPrograms(force, std::move(stop));
}

QCoro::Task<PullResult> PullWorker::sessionsAndPrograms(bool force, std::stop_token stop) const
{
    PullResult result;
    std::optional<api::TrainerSessionsOut> answer;
    try {
        answer = co_await m_client.trainerSessions(stop);
    } catch (const api::Problem &problem) {
        note(result, "trainer.sessions", problem, stop);
        co_return result;
    }
    // Counts every listed session, structured or not, while programs counts only those stored now.
    result.sessions = static_cast<std::int64_t>(answer->items.size());
    auto writingSessions = put("trainer.sessions", *answer);
    if (const auto failure = co_await std::move(writingSessions))
        result.errors.push_back("trainer.sessions: " + *failure);
    else
        co_await stamp("trainer.sessions");

    // Read once, so the whole pass requests and keys its programs by the same FTP.
    const std::optional<double> ftp = co_await readFTP();
    std::int64_t stored = 0;
    for (const auto &session : answer->items) {
        if (!session.structured)
            continue;
        if (stop.stop_requested())
            co_return result;
        const std::string key = programKey(session.id, ftp);
        const std::string sourceKey = "programSource." + session.id;
        const SessionFingerprint fingerprint = SessionFingerprint::of(session);
        if (!force) {
            bool current = false;
            try {
                auto program = co_await m_cache.get<core::TrainerProgram>(key);
                if (program) {
                    auto source = co_await m_cache.get<SessionFingerprint>(sourceKey);
                    // Both must hold: a program under this FTP and a stored fingerprint equal to
                    // the session's.
                    current = source && source->value == fingerprint;
                }
            } catch (const std::exception &) {
                current = false;
            }
            if (current)
                continue;
        }
        std::optional<core::TrainerProgram> program;
        try {
            program = co_await m_client.trainerProgram(session.id, std::nullopt, ftp, stop);
        } catch (const api::Problem &problem) {
            note(result, "program " + session.id, problem, stop);
            continue;
        }
        // The program goes first. In the other order, a failed program write could leave the new
        // fingerprint beside an old program, and the next pass would take that as current.
        auto writingProgram = put(key, *program);
        auto failure = co_await std::move(writingProgram);
        if (!failure) {
            auto writingSource = put(sourceKey, fingerprint);
            failure = co_await std::move(writingSource);
        }
        if (failure) {
            result.errors.push_back("program " + session.id + ": " + *failure);
            continue;
        }
        ++stored;
    }

    std::int64_t protocolPrograms = 0;
    if (!stop.stop_requested()) {
        auto pulling = pullProtocolPrograms(force, ftp, result, stop);
        protocolPrograms = co_await std::move(pulling);
    }
    result.programs = stored + protocolPrograms;
    // Two stored and one failed still stamps, and so does nothing stored without errors; nothing
    // stored with an error does not. The road comes later, so its failure has no say.
    if (result.programs > 0 || result.errors.empty())
        co_await stamp("programs");
    if (!stop.stop_requested()) {
        auto pulling = pullRoad(result, stop);
        co_await std::move(pulling);
    }
    co_return result;
}

} // namespace taldo::sync
