#pragma once

// The six built-in workouts the library starts with, written in the workout
// text language.

#include "core/structure/LibraryWorkout.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"

#include <string>
#include <vector>

namespace taldo::core::LibrarySeeds {

struct Seed {
    Uuid id;
    std::string name;
    std::string description;
    std::vector<std::string> tags;
    std::string text;
};

// Built once, on first use.
const std::vector<Seed> &seeds();

// One record per seed that parses (all do): revision 1, folder "TALDO",
// origin built, sport "cycling", both dates `now`.
std::vector<LibraryWorkout> workouts(Instant now);

} // namespace taldo::core::LibrarySeeds
