#pragma once

#include "core/fit/FitSample.h"
#include "core/player/SessionPlayer.h"
#include "runtime/Channel.h"
#include "session/PersistJob.h"
#include "store/RideRecord.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace taldo::session {

// The session's side of persistence: turns the player's recorded seconds
// into journal, chunk and record jobs on the ride's persist stream, and
// waits for the stream's answers. Enqueuing never waits; the jobs of one
// call are queued in the order the worker must carry them out.
//
// Chunks: the sample at position i belongs to chunk i / 5; one chunk is one
// ride_chunk row, rewritten whole when it changes.
class PersistenceBridge {
public:
    static constexpr std::int64_t chunkSize = 5;

    // `journaledSamples`: how many of the player's samples are already in
    // the journal (those a resumed ride starts with).
    PersistenceBridge(core::Uuid rideId, runtime::Sender<PersistJob> persist, std::int64_t journaledSamples);

    // Queues one journal line per sample recorded since the last call, then
    // every chunk completed since, and with `final` the incomplete last one.
    // A list that shrank rewrites the chunks it cut. True when a complete
    // chunk was queued by a call that is not final: the caller then queues
    // its filled record right after.
    bool persistSamples(const std::vector<core::FitSample> &samples, bool final);

    // Copies the player's progress, the mode and the wall time into `record`.
    static void fillRecord(store::RideRecord &record, const core::SessionPlayer &player, store::ControlMode mode,
                           std::int64_t wallMs);

    // Each queues one job and gives the worker's answer, which comes only
    // after every job queued before it: nothing when all is written, else a
    // failure text or the kind of data still kept.
    QCoro::Task<std::optional<std::string>> persistBarrier(bool sync);
    QCoro::Task<std::optional<std::string>> closeJournal();
    // `job` builds the SaveFinal or DiscardRide job around the answer.
    QCoro::Task<std::optional<std::string>> terminalWrite(std::function<PersistJob(PersistJob::Answer)> job);

    // Writes `data` to `file` (creating its folder; both private to the user,
    // runtime::PrivateFiles), syncs it, reads it back
    // and checks it is these bytes and a sound FIT file: a 12- or 14-byte
    // header naming ".FIT" and the data size, a non-zero matching header CRC
    // on a 14-byte header, and a file CRC of 0. Blocks the calling thread.
    // Throws SessionError::storage when the file cannot be created,
    // SessionError::fitVerificationFailed when the check fails, and the file
    // system's error for anything else.
    static void writeVerified(std::span<const std::uint8_t> data, const std::filesystem::path &file);
    // The FIT part of that check, over bytes in memory.
    static bool isSoundFit(std::span<const std::uint8_t> bytes);

    std::int64_t journaledSamples() const { return m_journaledSamples; }
    std::int64_t nextChunkSeq() const { return m_nextChunkSeq; }

private:
    void queueChunk(const std::vector<core::FitSample> &samples, std::int64_t seq, std::size_t from, std::size_t to);
    QCoro::Task<std::optional<std::string>> answerOf(PersistJob job, PersistJob::Answer answer);

    core::Uuid m_rideId;
    runtime::Sender<PersistJob> m_persist;
    std::int64_t m_journaledSamples = 0;
    std::int64_t m_nextChunkSeq = 0;
};

} // namespace taldo::session
