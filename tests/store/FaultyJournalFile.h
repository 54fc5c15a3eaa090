/*
 * Wraps a real JournalFile so that a test can cut short or refuse its writes and fail its syncs.
 * The test owns the Controls and changes them between calls; the wrapper reads them on each write
 * and sync and counts there. What is let through reaches the real file and can be read back.
 */
#pragma once

#include "store/JournalFile.h"

#include <cerrno>
#include <optional>
#include <system_error>

namespace taldo::store::testing {

// A real journal file whose writes and syncs can be made to fail.
class FaultyJournalFile final : public JournalFile {
public:
    // Held by reference, so it must outlive the file that uses it.
    struct Controls {
        bool refuseWrites = false;
        // Each write call writes at most this many bytes; after `failAfterShort`
        // short writes, the next call fails.
        std::optional<std::size_t> shortWrite;
        bool failAfterShort = false;
        bool failSync = false;
        int writes = 0;
        int syncs = 0;
        int failedWrites = 0;
    };

    FaultyJournalFile(std::unique_ptr<JournalFile> real, Controls &controls) : m_real(std::move(real)), m_c(controls) {}

    std::size_t write(const std::uint8_t *data, std::size_t size) override
    {
        ++m_c.writes;
        if (m_c.refuseWrites) {
            ++m_c.failedWrites;
            throw std::system_error(ENOSPC, std::generic_category(), "refused");
        }
        // With a limit of 7 and failAfterShort, longer writes alternate: 7 bytes pass, the next
        // call throws, then 7 pass again. A write of 7 bytes or fewer goes through whole.
        if (m_c.shortWrite && size > *m_c.shortWrite) {
            if (m_shortDone && m_c.failAfterShort) {
                m_shortDone = false;
                ++m_c.failedWrites;
                throw std::system_error(EIO, std::generic_category(), "failed after a short write");
            }
            m_shortDone = true;
            return m_real->write(data, *m_c.shortWrite);
        }
        return m_real->write(data, size);
    }
    void sync() override
    {
        ++m_c.syncs;
        if (m_c.failSync)
            throw std::system_error(EIO, std::generic_category(), "sync failed");
        m_real->sync();
    }
    void close() noexcept override { m_real->close(); }

private:
    std::unique_ptr<JournalFile> m_real;
    Controls &m_c;
    bool m_shortDone = false;
};

} // namespace taldo::store::testing
