#pragma once

#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "core/program/LiveRules.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LibraryWorkout.h"
#include "core/structure/Thresholds.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {

// Compiles a library workout into the program a ride plays, with the
// thresholds and zones the pull left in the cache.
namespace LibraryLaunch {

// The given FTP, else the cached one; the other thresholds from the cache
// (the bike value in force first, then any discipline's).
core::Thresholds thresholds(std::optional<double> ftp, const std::optional<api::ThresholdsOut> &cached);

// The zones of the cached table of `kind` ("power" or "hr"; the bike one
// first), in watts or beats: percentages of the reference threshold when it
// is known, else the table's own bounds; zones with neither lower bound are
// left out.
std::vector<core::Zone> zones(std::string_view kind, const std::optional<api::ProfileZonesOut> &cached,
                              const core::Thresholds &thresholds);

// Compiled for day `on` as kind "library"; empty zone lists are filled from
// the cache. Throws StructureError or MissingThreshold.
core::TrainerProgram program(const core::LibraryWorkout &workout, const core::Thresholds &thresholds,
                             const core::LiveRules &rules, const std::optional<api::ProfileZonesOut> &zones,
                             const std::string &on);

} // namespace LibraryLaunch
} // namespace taldo::sync
