#pragma once

// Sees every fsync and fdatasync of this test program, ours and SQLite's:
// the program defines both functions itself (passing each call on to the
// kernel), and its definitions win over the C library's.

#include <filesystem>
#include <vector>

namespace taldo::store::testing {

class SyncSpy {
public:
    SyncSpy();
    ~SyncSpy();
    SyncSpy(const SyncSpy &) = delete;
    SyncSpy &operator=(const SyncSpy &) = delete;

    // Puts `label` among the paths seen, to tell what came after a moment.
    static void mark(const std::filesystem::path &label);

    // The files and folders synced since the spy was made, and the marks, in
    // call order.
    std::vector<std::filesystem::path> synced() const;
    bool saw(const std::filesystem::path &path) const;
    // Whether `path` was synced after the last `label`.
    bool sawAfter(const std::filesystem::path &label, const std::filesystem::path &path) const;
};

} // namespace taldo::store::testing
