#pragma once

#include "app/screens/cockpit/StripMetric.h"
#include "core/program/TrainerProgram.h"
#include "session/Snapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The metric strip's entries for one snapshot: the step's average power,
// speed and distance while there is a road or a figure, W′ balance, fat and
// carbohydrate, then the temperatures. A missing figure keeps its entry and
// says why; a figure that is not finite reads "—".
struct RideStrip {
    RideStrip() = delete;

    // `fuelMissingReason` is the ride host's word on a missing QV-7 model.
    static std::vector<StripMetric> metrics(const session::Snapshot &snapshot, const core::TrainerProgram &program,
                                            const std::optional<std::string> &fuelMissingReason);
};

} // namespace taldo::app
