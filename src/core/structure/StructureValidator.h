#pragma once

// Decides whether a structure is a workout the system accepts. Stops at the
// first rule that fails and throws one StructureError (line absent) with a
// Spanish message; never repairs or clamps.

#include "core/structure/LocalStructure.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace taldo::core {

namespace StructureValidator {

// Most top-level items (a repeat counts as one).
inline constexpr std::int64_t maxItems = 200;

struct IntRange {
    std::int64_t lo;
    std::int64_t hi;
    constexpr bool contains(std::int64_t v) const { return v >= lo && v <= hi; }
};
inline constexpr IntRange repeatTimes{1, 100};
inline constexpr IntRange repeatSteps{1, 50};

inline constexpr std::size_t maxNameCodePoints = 200;
inline constexpr std::size_t maxNotesCodePoints = 2000;

// The unit codes each target type accepts; built once, read-only after.
const std::map<TargetType, std::set<std::string>> &unitsByType();

void validate(const LocalStructure &structure);
// The item limit alone, for readers that stop as soon as it is passed rather
// than build the rest of a workout the limit refuses anyway.
void validateItemCount(std::int64_t count);
void validateStep(const LocalStep &step);
void validateRepeat(std::int64_t times, std::int64_t count);

} // namespace StructureValidator

} // namespace taldo::core
