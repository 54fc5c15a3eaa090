#pragma once

// Every file location the program keeps for an athlete. These functions only
// compute paths; nothing is created, checked or deleted, except that
// availableCapacityMB reads what exists and the volume's free space.
//
//   <application data folder>/<folderName>/                the application folder
//       <safe athlete id or "guest">/                      a partition
//           taldo-trainer.sqlite                           its database
//           rides/<RIDE-UUID>.journal, <RIDE-UUID>.fit     its rides

#include "core/support/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::store::Paths {

using Path = std::filesystem::path;

// The application identifier.
inline constexpr std::string_view folderName = "app.taldo.trainer";
// The partition folder of the empty athlete id.
inline constexpr std::string_view guest = "guest";

// With no id the application folder; with an id (an empty one too) that
// id's partition folder.
Path appSupport(const std::optional<std::string> &athleteId = std::nullopt);
Path database(const std::string &athleteId);
Path ridesDirectory(const std::string &athleteId);
Path journal(const core::Uuid &rideId, const std::string &athleteId);
Path journal(const core::Uuid &rideId, const Path &ridesDirectory);
Path fit(const core::Uuid &rideId, const std::string &athleteId);
Path fit(const core::Uuid &rideId, const Path &ridesDirectory);

// The partition folder name of an athlete id: "guest" for an empty id, else
// the id with every character outside [A-Za-z0-9_-] replaced by one "_".
std::string safeFolder(std::string_view athleteId);

// Free megabytes (1,000,000 bytes) of the volume holding `path`, measured at
// its nearest existing ancestor; no value when nothing can be measured.
std::optional<std::int64_t> availableCapacityMB(const Path &path);
// The same with the free-byte measure given (for tests).
std::optional<std::int64_t> availableCapacityMB(const Path &path,
                                                const std::function<std::optional<std::uintmax_t>(const Path &)> &freeBytes);

} // namespace taldo::store::Paths
