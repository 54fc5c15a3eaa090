#pragma once

#include <filesystem>

namespace taldo::app {

// Copies `source` into a temporary file beside `destination` and renames it
// over the old one, so a failed copy leaves the file there as it was.
// Blocking; throws std::runtime_error with the file system's description.
void copyOver(const std::filesystem::path &source, const std::filesystem::path &destination);

} // namespace taldo::app
