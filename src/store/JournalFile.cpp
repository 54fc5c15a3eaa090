/*
 * Implements the journal file over a POSIX descriptor. Opening makes the folder and file durable
 * first, then reopens the file for appending and ends any torn last line, so later writes start on
 * a fresh line. After that the object owns the descriptor, and -1 in it means closed: writes and
 * syncs then throw EBADF, while another close does nothing.
 */
#include "store/JournalFile.h"

#include "runtime/PrivateFiles.h"
#include "store/FileSync.h"
#include "store/JournalError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace taldo::store {
namespace {

// Reads errno, so it must be called before another system call can overwrite it.
[[noreturn]] void throwErrno(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

std::unique_ptr<PosixJournalFile> PosixJournalFile::open(const std::filesystem::path &path)
{
    if (path.has_parent_path())
        FileSync::createDirectories(path.parent_path());
    if (!std::filesystem::exists(path)) {
        // This descriptor only creates the file. The one kept is opened below with reading
        // allowed, which the check of the last byte needs.
        const int created =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, runtime::PrivateFiles::fileMode);
        if (created < 0)
            throw JournalError::cannotCreate(path.string());
        ::close(created);
        // Recovery finds a ride's seconds by this name.
        FileSync::syncParent(path);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        throwErrno("cannot open journal " + path.string());
    // Owns the descriptor from here on, so the throws below close it through the destructor.
    std::unique_ptr<PosixJournalFile> file(new PosixJournalFile(fd));
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throwErrno("cannot inspect journal " + path.string());
    // An empty file is left out because it has no last byte: the offset would be -1.
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        char last = 0;
        const ssize_t n = ::pread(fd, &last, 1, info.st_size - 1);
        if (n < 0)
            throwErrno("cannot read journal " + path.string());
        if (n != 1 || last != '\n') {
            const std::uint8_t newline = '\n';
            file->write(&newline, 1);
        }
    }
    return file;
}

PosixJournalFile::~PosixJournalFile()
{
    close();
}

std::size_t PosixJournalFile::write(const std::uint8_t *data, std::size_t size)
{
    if (m_fd < 0)
        throw std::system_error(EBADF, std::generic_category(), "journal file is closed");
    // An interrupted write is retried since nothing was written. A short count goes back to the
    // caller, which loops; zero must throw, or that loop would never advance.
    for (;;) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            throw std::system_error(EIO, std::generic_category(), "journal write wrote nothing");
        throwErrno("cannot write journal");
    }
}

void PosixJournalFile::sync()
{
    if (m_fd < 0)
        throw std::system_error(EBADF, std::generic_category(), "journal file is closed");
    if (::fsync(m_fd) != 0)
        throwErrno("cannot sync journal");
}

void PosixJournalFile::close() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Keeps the destructor from closing the same number again after the system has given it to
        // another file.
        m_fd = -1;
    }
}

} // namespace taldo::store
