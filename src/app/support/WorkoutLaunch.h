#pragma once

#include "core/program/TrainerProgram.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::app {

// A ride waiting to start: what a screen hands the ride screen through the
// app model. A plain value, never stored or sent; equal launches are the
// same launch, so storing an equal one again starts nothing new.
struct WorkoutLaunch {
    core::TrainerProgram program;
    std::optional<std::string> plannedId;
    std::optional<std::string> protocolId;
    bool isMetabolicVisit = false;
    std::optional<core::Uuid> workoutId;
    std::optional<std::int64_t> revision;

    friend bool operator==(const WorkoutLaunch &, const WorkoutLaunch &) = default;
};

} // namespace taldo::app
