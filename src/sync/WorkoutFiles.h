#pragma once

#include "core/structure/LibraryWorkout.h"
#include "core/support/Instant.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {

// Reads workout files into new library workouts and writes a library
// workout as its JSON file.
namespace WorkoutFiles {

// The file types the import offers, in this order.
inline constexpr std::array<std::string_view, 5> importExtensions{"zwo", "mrc", "erg", "fit", "json"};

// A new workout (new id, revision 0, both dates `now`) from a ZWO, MRC, ERG
// or FIT workout file, or a JSON file holding an exported workout, a bare
// structure or a planned session. The extension is taken in any case; the
// file's name, trimmed, or else `fallbackName` as given names it; a marker
// line left at the end of its description goes. Throws StructureError.
core::LibraryWorkout importWorkout(std::span<const std::uint8_t> data, std::string_view fileExtension,
                                   const std::string &fallbackName, core::Instant now);

// The text without the marker and blank lines at its end.
std::string stripMarker(std::string_view text);

// The workout file: every key sorted, indented, dates in ISO 8601.
std::vector<std::uint8_t> exportJSON(const core::LibraryWorkout &workout);

} // namespace WorkoutFiles
} // namespace taldo::sync
