#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace taldo::sync {

// A file of a ride that could not be read, written or removed; what() says
// which and why.
class RideFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The blocking file work of the sync engine, run on its file thread only.
namespace RideFiles {

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path &file);

// Creates the missing folders, replaces the file atomically with `bytes`,
// reads it back and compares. Folders and file are the user's only
// (runtime::PrivateFiles). Throws RideFileError.
void writeVerified(const std::filesystem::path &file, const std::vector<std::uint8_t> &bytes);

// Removes the file when there is one; false with nothing done when there is
// none. Throws RideFileError when it is there and stays.
bool removeIfPresent(const std::filesystem::path &file);

// True when `file`, made absolute and lexically normal, lies inside `folder`
// (made so the same way). Touches no file.
bool isInside(const std::filesystem::path &file, const std::filesystem::path &folder);

} // namespace RideFiles
} // namespace taldo::sync
