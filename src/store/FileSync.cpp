/*
 * Makes new directory entries durable by calling fsync on the folder that holds them; failures to
 * open or sync it throw std::system_error.
 */
#include "store/FileSync.h"

#include "runtime/PrivateFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace taldo::store::FileSync {

void createDirectories(const std::filesystem::path &folder)
{
    // Outermost first, so each new folder is synced into an existing one.
    for (const auto &made : runtime::PrivateFiles::createFolders(folder))
        syncParent(made);
}

void syncDirectory(const std::filesystem::path &folder)
{
    // A bare relative name such as "a.db" has an empty parent path, meaning the working folder.
    const auto path = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open folder " + path.string());
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // Kept now because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    // EINVAL is let pass: some file systems cannot sync a folder.
    if (result != 0 && error != EINVAL)
        throw std::system_error(error, std::generic_category(), "cannot sync folder " + path.string());
}

void syncParent(const std::filesystem::path &path)
{
    syncDirectory(path.parent_path());
}

} // namespace taldo::store::FileSync
