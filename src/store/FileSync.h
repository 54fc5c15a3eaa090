#pragma once

// Making the names of the ride's files survive a power cut. Syncing a file
// forces its bytes to storage, but its entry in the folder (its creation,
// or the rename that finishes it) reaches storage only when the folder
// itself is synced; a new folder needs the same from the folder that holds it.
//
// Blocking: call them on a storage thread, never on the main thread. Errors
// are thrown as std::system_error (std::filesystem's for creating folders).

#include <filesystem>

namespace taldo::store::FileSync {

// Creates `folder` with every missing parent, each private to the user
// (runtime::PrivateFiles), syncing the folder that holds each one created.
// An existing folder is left as it is.
void createDirectories(const std::filesystem::path &folder);
// Forces the entries of `folder` (files created, renamed or removed in it)
// to storage. A file system that cannot sync folders is no error.
void syncDirectory(const std::filesystem::path &folder);
// syncDirectory of the folder that holds `path`.
void syncParent(const std::filesystem::path &path);

} // namespace taldo::store::FileSync
