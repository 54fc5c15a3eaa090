#pragma once

#include "core/structure/LibraryWorkout.h"

#include <cstdint>
#include <span>

namespace taldo::core {

// Reads a ZWO workout file (XML) into a validated bike workout: power as a
// fraction of FTP becomes percent of FTP, power ramps become ramps, an
// IntervalsT block a repeat of two steps, text events the step's notes.
// The file is untrusted: no DTD is loaded, no external entity is fetched, and
// a file whose document type declares anything of its own is refused as not
// valid XML, so that only the predefined entities and character references
// expand. Throws StructureError (no line number).
namespace ZWOImporter {

ImportedWorkout parse(std::span<const std::uint8_t> data);

} // namespace ZWOImporter
} // namespace taldo::core
