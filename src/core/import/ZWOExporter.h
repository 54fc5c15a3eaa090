#pragma once

#include "core/structure/LibraryWorkout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::core {

// Writes a library workout as a ZWO file with a fixed layout. Power targets
// in percent of FTP become fractions of FTP; whatever ZWO cannot hold
// becomes a FreeRide block. Never fails.
namespace ZWOExporter {

std::string render(const LibraryWorkout &workout, std::string_view author);

// The file, and how many of the athlete's steps with a target went out as
// free rides: a power target in watts, a heart-rate, pace or effort target,
// a step measured by distance, or one ridden without the trainer's control,
// whose target was only a guide. The file keeps none of these. A step of a
// repeat counts once, however many blocks its passes were written as.
struct Written {
    std::string text;
    std::int64_t lostTargets = 0;
};
Written write(const LibraryWorkout &workout, std::string_view author);

// Text made safe for XML 1.0 content and attribute values: the five markup
// characters as entity references, TAB, LF and CR as character references
// (so they survive attribute-value normalisation), and characters XML 1.0
// forbids dropped.
std::string escape(std::string_view text);

// An integral value below 10^15 as a plain integer, else the shortest text
// that reads back as the same double.
std::string num(double value);

} // namespace ZWOExporter
} // namespace taldo::core
