#pragma once

// How long a workout lasts and how hard it is, from its power targets and the
// athlete's FTP. Values that cannot be computed stay absent and `missing`
// says why.

#include "core/structure/LocalStructure.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::core {

struct Estimate {
    std::optional<double> duration_s;
    std::optional<double> tss;
    // Intensity factor: 1.0 is the FTP. Present exactly when `tss` is.
    std::optional<double> intensity;
    // Reason codes ("no_target", "threshold", "hr_target", "rpe_target",
    // "sport", "open_length", "distance_without_speed", "mixed"), each once,
    // in the order they first arise.
    std::vector<std::string> missing;

    friend bool operator==(const Estimate &, const Estimate &) = default;
};

namespace WorkoutEstimate {

struct StepLoad {
    std::optional<double> duration_s;
    std::optional<double> fraction;
    std::optional<std::string> method;
    std::optional<std::string> missing;

    friend bool operator==(const StepLoad &, const StepLoad &) = default;
};

StepLoad step(const LocalStep &step, std::optional<double> ftp_w);

Estimate estimate(const LocalStructure &structure, std::optional<double> ftp_w);

} // namespace WorkoutEstimate
} // namespace taldo::core
