#pragma once

#include "core/structure/LocalStructure.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace taldo::core {

// A workout read from a FIT workout file.
struct FitWorkout {
    std::optional<std::string> name;
    LocalStructure structure;
    friend bool operator==(const FitWorkout &, const FitWorkout &) = default;
};

// Reads the workout (26) and workout_step (27) messages of a FIT file into a
// validated structure: steps with time or distance, power and heart-rate
// custom targets, cadence ranges, and one level of repeats. Throws
// StructureError (no line number).
namespace FitWorkoutReader {

FitWorkout read(std::span<const std::uint8_t> data);

} // namespace FitWorkoutReader
} // namespace taldo::core
