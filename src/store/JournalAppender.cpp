/*
 * Encodes events into lines and pushes them to the file, tracking across failures exactly which
 * bytes are still owed. Waiting bytes sit in one string and their lengths in a parallel queue
 * whose sum equals that string's size, so code that changes one must change the other. Each
 * writing path drains through writeBuffer before syncIfNeeded, because a sync covers only bytes
 * already handed to the file.
 */
#include "store/JournalAppender.h"

#include "store/JournalLine.h"

namespace taldo::store {
namespace {

std::string describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "error desconocido";
    }
}

} // namespace

JournalAppender::JournalAppender(std::unique_ptr<JournalFile> file) : m_file(std::move(file)) {}

// Releases the file without writing the waiting lines or reporting them; a caller that needs them
// calls close() first.
JournalAppender::~JournalAppender()
{
    if (m_file)
        m_file->close();
}

void JournalAppender::checkUsable()
{
    if (m_closed)
        throw JournalError::closed();
    if (m_timerError) {
        // Cleared before the rethrow, so the failure is reported once and the next call proceeds.
        const auto error = std::exchange(m_timerError, nullptr);
        std::rethrow_exception(error);
    }
}

void JournalAppender::writeBuffer()
{
    if (m_buffer.empty())
        return;
    std::size_t done = 0;
    try {
        while (done < m_buffer.size())
            done += m_file->write(reinterpret_cast<const std::uint8_t *>(m_buffer.data()) + done, m_buffer.size() - done);
    } catch (...) {
        // Keep only what did not reach the file.
        if (done > 0)
            m_unsynced = true;
        // Walks the lines over the `done` bytes that got through. With lines of 30 and 20 bytes
        // and a failure after 40, the first is popped, 10 bytes of the second move to
        // m_writtenHead, its size becomes 10, and the buffer keeps those last 10 bytes.
        std::size_t at = 0;
        while (at < done && !m_lineSizes.empty()) {
            if (m_lineSizes.front() <= done - at) {
                at += m_lineSizes.front();
                m_lineSizes.pop_front();
                m_writtenHead.clear();
            } else {
                m_writtenHead.append(m_buffer, at, done - at);
                m_lineSizes.front() -= done - at;
                at = done;
            }
        }
        m_buffer.erase(0, done);
        throw;
    }
    m_buffer.clear();
    m_lineSizes.clear();
    m_writtenHead.clear();
    m_unsynced = true;
}

void JournalAppender::syncIfNeeded()
{
    if (!m_unsynced)
        return;
    m_file->sync();
    m_unsynced = false;
}

void JournalAppender::append(const JournalEvent &event)
{
    checkUsable();
    const std::string line = JournalLine::encode(event);
    m_buffer += line;
    m_lineSizes.push_back(line.size());
    try {
        writeBuffer();
    } catch (...) {
        // Only a line of which nothing was written can be taken back.
        const bool wholeLineWaits = !m_lineSizes.empty() && m_lineSizes.back() == line.size() && m_buffer.size() >= line.size();
        // A part-written line has had its size reduced, so an equal size shows that the new line
        // is untouched. Removing only that one leaves the older lines waiting; exactly 65536
        // waiting bytes are still accepted.
        if (m_buffer.size() > bufferLimit && wholeLineWaits) {
            m_buffer.resize(m_buffer.size() - line.size());
            m_lineSizes.pop_back();
            throw;
        }
        return; // waits in the buffer for the next successful write
    }
    if (std::holds_alternative<journal::Transition>(event))
        syncIfNeeded();
}

void JournalAppender::flush(bool sync)
{
    if (m_closed)
        return;
    checkUsable();
    writeBuffer();
    if (sync)
        syncIfNeeded();
}

std::vector<std::string> JournalAppender::unwrittenLines() const
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (auto size : m_lineSizes) {
        out.push_back((out.empty() ? m_writtenHead : std::string()) + m_buffer.substr(at, size));
        at += size;
    }
    return out;
}

void JournalAppender::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_timerError = nullptr; // an unreported periodic failure is superseded by this close
    std::exception_ptr failure;
    try {
        writeBuffer();
        syncIfNeeded();
    } catch (...) {
        failure = std::current_exception();
    }
    // Must be collected before the buffers are cleared. The list is empty when the write succeeded
    // and only the sync failed.
    auto lines = unwrittenLines();
    m_buffer.clear();
    m_lineSizes.clear();
    m_writtenHead.clear();
    if (m_file)
        m_file->close();
    if (failure)
        throw JournalCloseError(failure, std::move(lines), describe(failure));
}

void JournalAppender::periodicPass()
{
    if (m_closed)
        return;
    try {
        writeBuffer();
    } catch (...) {
        // The sync is skipped, but m_unsynced stays set if some bytes got through, so a later pass
        // still syncs them.
        m_timerError = std::current_exception();
        return;
    }
    try {
        syncIfNeeded();
    } catch (...) {
        m_timerError = std::current_exception();
    }
}

} // namespace taldo::store
