/*
 * Turns the recorded sample list into journal and chunk jobs, sends them down the ride's persist
 * stream, and writes finished FIT files to disk. persistSamples compares the list's length with
 * two counters, the samples already journaled and the next chunk to complete, so it must see the
 * whole list each time rather than just the new part. The awaited jobs share one path, answerOf,
 * which sends the job and then waits on the answer placed inside it. The FIT functions are static
 * and use none of that state.
 */
#include "session/PersistenceBridge.h"

#include "core/fit/FitCRC.h"
#include "runtime/PrivateFiles.h"
#include "session/SessionError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace taldo::session {

namespace {

// Reads errno, so it has to be called straight after the failing call, before anything else can
// overwrite it.
[[noreturn]] void throwErrno(const std::string &what, const std::filesystem::path &file)
{
    throw std::system_error(errno, std::generic_category(), what + " " + file.string());
}

// Little-endian, as FIT stores it. The casts matter: a plain byte promotes to int, and a shift by
// 24 could reach its sign bit. The caller guarantees at + 3 is within the span.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

} // namespace

PersistenceBridge::PersistenceBridge(core::Uuid rideId, runtime::Sender<PersistJob> persist,
                                     std::int64_t journaledSamples)
    : m_rideId(rideId), m_persist(std::move(persist)), m_journaledSamples(journaledSamples)
{
}

// Copies samples from … to - 1 into the job, so later changes to the player's list cannot reach a
// queued chunk. from == to queues a chunk with no samples.
void PersistenceBridge::queueChunk(const std::vector<core::FitSample> &samples, std::int64_t seq, std::size_t from,
                                   std::size_t to)
{
    m_persist.send(PersistJob{PersistJob::Chunk{m_rideId, seq, {samples.begin() + from, samples.begin() + to}}});
}

// Journal lines go out before the chunks that contain the same samples. On a resumed ride the next
// chunk still starts at 0, so the first call queues the complete chunks again although their
// samples are not journaled again.
bool PersistenceBridge::persistSamples(const std::vector<core::FitSample> &samples, bool final)
{
    const auto n = static_cast<std::int64_t>(samples.size());
    if (n < m_journaledSamples) {
        // The player took back seconds: rewrite the chunks they were in.
        const std::int64_t cut = n / chunkSize;
        // With 15 samples stored as chunks 0 to 2 and n = 7, cut is 1: chunk 1 is rewritten with
        // samples 5 and 6, and chunk 2 with none, because from is held at n.
        for (std::int64_t k = cut; k < m_nextChunkSeq; ++k) {
            const auto from = std::min(k * chunkSize, n);
            queueChunk(samples, k, std::size_t(from), std::size_t(std::min(from + chunkSize, n)));
        }
        // Chunk `cut` is incomplete again, so it must count as not yet completed; the loop below
        // queues it once more when it refills.
        m_nextChunkSeq = std::min(m_nextChunkSeq, cut);
    } else {
        for (std::int64_t i = m_journaledSamples; i < n; ++i)
            m_persist.send(PersistJob{PersistJob::Journal{store::journal::Chunk{i / chunkSize, {samples[std::size_t(i)]}}}});
    }
    // Also moves back after a shrink, so seconds recorded anew at the same positions get their own
    // journal lines.
    m_journaledSamples = n;

    bool completed = false;
    // Loops because one call may complete several chunks, as when 12 samples arrive at once and
    // chunks 0 and 1 are both due.
    for (;;) {
        const std::int64_t first = m_nextChunkSeq * chunkSize;
        if (n >= first + chunkSize) {
            queueChunk(samples, m_nextChunkSeq, std::size_t(first), std::size_t(first + chunkSize));
            ++m_nextChunkSeq;
            completed = true;
            continue;
        }
        // The sequence number does not advance here, so the partial chunk is written again under
        // the same number if more samples follow.
        if (final && first < n)
            queueChunk(samples, m_nextChunkSeq, std::size_t(first), std::size_t(n));
        return completed && !final;
    }
}

// Touches just these six fields; the rest of the record stays as the caller filled it.
void PersistenceBridge::fillRecord(store::RideRecord &record, const core::SessionPlayer &player,
                                   store::ControlMode mode, std::int64_t wallMs)
{
    record.playerState = player.state();
    record.laps = player.laps();
    record.pauses = player.pauses();
    record.sampleCount = static_cast<std::int64_t>(player.samples().size());
    record.mode = mode;
    record.updatedAt = core::Instant::fromUnixMilliseconds(wallMs);
}

// Takes both arguments by value because the coroutine outlives the callers' locals. QCoro tasks
// start at once, so the job is queued when the function is called, not when its result is awaited.
QCoro::Task<std::optional<std::string>> PersistenceBridge::answerOf(PersistJob job, PersistJob::Answer answer)
{
    // A terminated stream has no worker to complete the answer; waiting for it would never end.
    if (m_persist.send(std::move(job)) == runtime::SendResult::terminated)
        co_return std::string("persistence ended");
    co_return co_await answer.wait();
}

QCoro::Task<std::optional<std::string>> PersistenceBridge::persistBarrier(bool sync)
{
    PersistJob::Answer answer;
    return answerOf(PersistJob{PersistJob::Barrier{sync, answer}}, answer);
}

QCoro::Task<std::optional<std::string>> PersistenceBridge::closeJournal()
{
    PersistJob::Answer answer;
    return answerOf(PersistJob{PersistJob::Close{answer}}, answer);
}

QCoro::Task<std::optional<std::string>>
PersistenceBridge::terminalWrite(std::function<PersistJob(PersistJob::Answer)> job)
{
    PersistJob::Answer answer;
    // The factory has to put this very answer into its job, since that is what the wait depends
    // on.
    return answerOf(job(answer), answer);
}

bool PersistenceBridge::isSoundFit(std::span<const std::uint8_t> bytes)
{
    // Covers the fixed offsets read below, up to byte 11, before the header length is known.
    if (bytes.size() < 14)
        return false;
    const std::size_t header = bytes[0];
    // The two extra bytes are the file CRC. Checking them here also keeps the size subtraction
    // below from wrapping around.
    if ((header != 12 && header != 14) || bytes.size() < header + 2)
        return false;
    if (!std::equal(bytes.begin() + 8, bytes.begin() + 12, ".FIT"))
        return false;
    // A 116-byte file with a 14-byte header must name 100 data bytes: 116 - 14 - 2.
    if (le32(bytes, 4) != bytes.size() - header - 2)
        return false;
    if (header == 14) {
        const std::uint16_t headerCrc = std::uint16_t(bytes[12] | bytes[13] << 8);
        if (headerCrc == 0 || headerCrc != core::FitCRC::crc(bytes.first(12)))
            return false;
    }
    // Running this CRC over the data and its own stored little-endian CRC leaves 0, so the stored
    // value needs no separate comparison.
    return core::FitCRC::crc(bytes) == 0;
}

// The file is truncated on opening, so earlier content at this path is gone even if a later step
// throws.
void PersistenceBridge::writeVerified(std::span<const std::uint8_t> data, const std::filesystem::path &file)
{
    if (file.has_parent_path())
        runtime::PrivateFiles::createFolders(file.parent_path());
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, runtime::PrivateFiles::fileMode);
    if (fd < 0)
        throw SessionError::storage("cannot create " + file.string());
    try {
        // write may take fewer bytes than offered, so the loop goes on from what was done; an
        // interrupted call is simply repeated.
        for (std::size_t done = 0; done < data.size();) {
            const auto n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throwErrno("cannot write", file);
            done += std::size_t(n);
        }
        if (::fsync(fd) != 0)
            throwErrno("cannot sync", file);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Outside the try block, so that a failing close is not followed by a second close of the same
    // descriptor.
    if (::close(fd) != 0)
        throwErrno("cannot close", file);

    std::ifstream in(file, std::ios::binary);
    if (!in)
        throwErrno("cannot read back", file);
    const std::vector<std::uint8_t> back{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throwErrno("cannot read back", file);
    // The four-iterator form also compares lengths, so a short or overlong file fails. Empty data
    // fails as well, in isSoundFit.
    if (!std::equal(back.begin(), back.end(), data.begin(), data.end()) || !isSoundFit(back))
        throw SessionError::fitVerificationFailed(file.string());
}

} // namespace taldo::session
