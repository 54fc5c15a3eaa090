#pragma once

// Files and folders that only the user running the application may read:
// everything in the application's data folder (the athlete's database, ride
// journals and FIT files, the log). Rides hold heart rate, weight and
// thresholds, so whatever the umask, folders are made 0700 and files 0600.
// Files the athlete exports to a place of their choosing are not made here
// and keep the usual mode.
//
// Blocking: call them off the main thread, except for the log file at start-up.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace taldo::runtime::PrivateFiles {

inline constexpr std::filesystem::perms folderPerms = std::filesystem::perms::owner_all;
inline constexpr std::filesystem::perms filePerms =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
// The same for open(2) and mkdir(2).
inline constexpr unsigned folderMode = 0700;
inline constexpr unsigned fileMode = 0600;

// Creates the folder `folder` 0700; false when it was there already (its mode
// is left alone). Throws std::filesystem::filesystem_error, also when
// something else than a folder is in the way.
bool createFolder(const std::filesystem::path &folder);
// Creates `folder` and each missing parent, every one 0700; the folders
// made, outermost first. Throws std::filesystem::filesystem_error.
std::vector<std::filesystem::path> createFolders(const std::filesystem::path &folder);

// Makes `root` 0700 and, below it, every folder 0700 and every regular file
// 0600, for what an earlier version left open. Symbolic links are neither
// changed nor followed. Never throws: the number of entries that could not
// be read or changed.
std::size_t tighten(const std::filesystem::path &root);
// Makes `file` 0600 when it is a regular file; nothing when there is none.
// False when it is there and could not be changed.
bool restrict(const std::filesystem::path &file);

} // namespace taldo::runtime::PrivateFiles
