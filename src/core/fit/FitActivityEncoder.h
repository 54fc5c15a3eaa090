#pragma once

#include "core/fit/FitActivity.h"

#include <cstdint>
#include <vector>

namespace taldo::core {

// Turns a finished ride into the bytes of a FIT activity file: file id, the
// application's and the ride's devices, developer field descriptions, one
// record per sample with timer and source events in time order, laps,
// session and activity. A pure function; it never fails: absent values are
// written as FIT invalid values, out-of-range ones are clamped.
namespace FitActivityEncoder {

std::vector<std::uint8_t> encode(const FitActivity &activity);

// Whole seconds since 1989-12-31 00:00 UTC of a time in Unix milliseconds,
// rounding towards the past.
std::int64_t fitTime(std::int64_t ms);

// The 16 bytes of a hyphenated UUID text, in text order.
std::vector<std::uint8_t> uuidBytes(std::string_view text);

// The identifier under which the application declares its developer fields.
inline constexpr std::string_view developerId = "5a4e7c1e-0d0b-4c55-9a7e-2f1b8d6c3a90";

} // namespace FitActivityEncoder
} // namespace taldo::core
