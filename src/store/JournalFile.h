#pragma once

// The file under a journal writer: the seam through which tests inject
// refused writes, short writes and failing syncs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace taldo::store {

class JournalFile {
public:
    virtual ~JournalFile() = default;
    // Writes at most `size` bytes at the end of the file and gives how many
    // were written (at least one); throws std::system_error on failure.
    virtual std::size_t write(const std::uint8_t *data, std::size_t size) = 0;
    // Forces the written data to storage; throws std::system_error.
    virtual void sync() = 0;
    // Releases the file; errors are ignored.
    virtual void close() noexcept = 0;
};

// A journal file on disk, opened for appending.
class PosixJournalFile final : public JournalFile {
public:
    // Creates the folder (its error is thrown as the file system's error) and,
    // when missing, an empty file readable by the user only
    // (JournalError::cannotCreate when that fails),
    // syncing the folders so that both survive a power cut; opens it at its
    // end and, when its last byte is not a line feed, writes one, so that a
    // line torn by a crash stays a line of its own.
    static std::unique_ptr<PosixJournalFile> open(const std::filesystem::path &path);

    ~PosixJournalFile() override;
    std::size_t write(const std::uint8_t *data, std::size_t size) override;
    void sync() override;
    void close() noexcept override;

private:
    explicit PosixJournalFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace taldo::store
