#include "store/FileSync.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace taldo::store::FileSync {

void createDirectories(const std::filesystem::path &folder)
{
    const auto target = folder.has_filename() ? folder : folder.parent_path();
    if (target.empty())
        return;
    std::vector<std::filesystem::path> missing;
    for (auto p = target; !p.empty() && !std::filesystem::exists(p); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    // Outermost first, so each new folder is synced into an existing one.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (std::filesystem::create_directory(*it))
            syncParent(*it);
    }
    if (!std::filesystem::is_directory(target))
        throw std::filesystem::filesystem_error("not a folder", target,
                                                std::make_error_code(std::errc::not_a_directory));
}

void syncDirectory(const std::filesystem::path &folder)
{
    const auto path = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open folder " + path.string());
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        throw std::system_error(error, std::generic_category(), "cannot sync folder " + path.string());
}

void syncParent(const std::filesystem::path &path)
{
    syncDirectory(path.parent_path());
}

} // namespace taldo::store::FileSync
