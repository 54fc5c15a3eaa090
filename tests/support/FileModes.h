#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace taldo::test {

// The process's umask while it lives: the usual 022 unless told otherwise,
// so that a file made with the default mode would be readable by all.
class Umask {
public:
    explicit Umask(mode_t mask = 022) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_previous;
};

// The permission bits of a path as `stat` gives them (0600, 0755, ...).
inline unsigned modeOf(const std::filesystem::path &path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 07777; // no such thing
    return info.st_mode & 07777;
}

struct PathMode {
    std::filesystem::path path;
    bool folder = false;
    unsigned mode = 0;
};

// `root` and everything below it, in a stable order; links are not followed.
inline std::vector<PathMode> modesUnder(const std::filesystem::path &root)
{
    std::vector<PathMode> out{{root, true, modeOf(root)}};
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const auto status = it->symlink_status();
        out.push_back({it->path(), std::filesystem::is_directory(status), modeOf(it->path())});
    }
    std::sort(out.begin(), out.end(), [](const PathMode &a, const PathMode &b) { return a.path < b.path; });
    return out;
}

// One line per path, as a listing to read: "0700 d <path>" or "0600 f <path>".
inline std::string listing(const std::vector<PathMode> &modes)
{
    std::string out;
    for (const auto &m : modes) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", m.mode);
        out += std::string(mode) + (m.folder ? " d " : " f ") + m.path.string() + "\n";
    }
    return out;
}

} // namespace taldo::test
