#pragma once

// The synchronous heart of a ride's journal writer: encodes events into
// lines, hands them to the file at once, keeps what could not be written (in
// order, up to bufferLimit bytes) for the next attempt, and syncs the file at
// transitions, on request and on each periodic pass.
//
// Not thread-safe: JournalWriter owns one and calls it on its home thread.
//
// Unlike a plain "write the buffer again", a write that stops part-way drops
// the bytes that did reach the file, so the next attempt continues the same
// line where it stopped: no line is ever written twice in part, and every
// line in the file keeps its CRC.

#include "store/JournalError.h"
#include "store/JournalEvent.h"
#include "store/JournalFile.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace taldo::store {

class JournalAppender {
public:
    static constexpr std::size_t bufferLimit = 65536;

    explicit JournalAppender(std::unique_ptr<JournalFile> file);
    ~JournalAppender();
    JournalAppender(const JournalAppender &) = delete;
    JournalAppender &operator=(const JournalAppender &) = delete;

    // Throws JournalError::closed after close(); a failure of the last
    // periodic pass (once); the encoder's error; the write error when the
    // waiting bytes pass bufferLimit (the event is then not in the journal);
    // the sync error after a transition (its line is in the file).
    void append(const JournalEvent &event);
    // Writes what waits and, with `sync`, syncs. Nothing after close().
    void flush(bool sync);
    // Writes what waits, syncs and releases the file. A failure throws
    // JournalCloseError with the lines that never reached the file; the
    // appender is closed all the same. A second close does nothing.
    void close();
    // One pass of the periodic flush: never throws; a failure is kept and
    // reported by the next append() or flush().
    void periodicPass();

    bool isClosed() const { return m_closed; }
    std::size_t bufferedBytes() const { return m_buffer.size(); }
    bool hasUnsyncedData() const { return m_unsynced; }

private:
    void checkUsable();
    void writeBuffer();
    void syncIfNeeded();
    std::vector<std::string> unwrittenLines() const;

    std::unique_ptr<JournalFile> m_file;
    std::string m_buffer;
    // Sizes of the lines in m_buffer, oldest first; the first may be the end
    // of a line whose beginning is already in the file.
    std::deque<std::size_t> m_lineSizes;
    // The beginning of the first waiting line that is already in the file,
    // so that a failed close can hand back that line whole.
    std::string m_writtenHead;
    bool m_unsynced = false;
    bool m_closed = false;
    std::exception_ptr m_timerError;
};

} // namespace taldo::store
