#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace taldo::core {

namespace FitSessionReader {

// The ride distance in metres of a FIT activity file: the sum of the
// total_distance of every session message read before any error; nothing
// when none has a valid one.
std::optional<double> totalDistance_m(std::span<const std::uint8_t> data);

} // namespace FitSessionReader
} // namespace taldo::core
