/*
 * Keeps one list for the whole process behind a mutex, since syncs may come from different
 * threads. Making a spy empties the list and starts recording; destroying it stops recording and
 * empties it again, so only one spy should live at a time. Queries search a copy.
 */
#include "SyncSpy.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace taldo::store::testing {
namespace {

std::mutex mutex;
bool watching = false;
std::vector<std::filesystem::path> seen;

void note(int fd)
{
    std::lock_guard lock(mutex);
    if (!watching)
        return;
    std::error_code error;
    // Linux links each open descriptor to its file's resolved path, which is why the queries
    // canonicalize theirs. A failed lookup is still noted, so the sync counts.
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    seen.push_back(error ? std::filesystem::path("(unknown)") : path);
}

} // namespace

SyncSpy::SyncSpy()
{
    std::lock_guard lock(mutex);
    seen.clear();
    watching = true;
}

SyncSpy::~SyncSpy()
{
    std::lock_guard lock(mutex);
    watching = false;
    seen.clear();
}

void SyncSpy::mark(const std::filesystem::path &label)
{
    std::lock_guard lock(mutex);
    if (watching)
        seen.push_back(label);
}

std::vector<std::filesystem::path> SyncSpy::synced() const
{
    std::lock_guard lock(mutex);
    return seen;
}

bool SyncSpy::saw(const std::filesystem::path &path) const
{
    const auto wanted = std::filesystem::weakly_canonical(path);
    const auto all = synced();
    return std::find(all.begin(), all.end(), wanted) != all.end();
}

bool SyncSpy::sawAfter(const std::filesystem::path &label, const std::filesystem::path &path) const
{
    const auto wanted = std::filesystem::weakly_canonical(path);
    const auto all = synced();
    const auto last = std::find(all.rbegin(), all.rend(), label);
    // Searches backwards from the end to the last label. With log, label, file in the list, only
    // `file` is found.
    return last != all.rend() && std::find(all.rbegin(), last, wanted) != last;
}

} // namespace taldo::store::testing

extern "C" int fsync(int fd)
{
    taldo::store::testing::note(fd);
    // Goes straight to the kernel: calling `fsync` by name would re-enter this function without
    // end.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    taldo::store::testing::note(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
