#pragma once

#include "runtime/Clock.h"

#include <chrono>

namespace taldo::ble {

// The timings of the trainer's missing-cadence watch, its cadence probe and
// its undeclared-cadence learner. The defaults are the application's values.
struct CadenceProbeTiming {
    // Power without cadence lasting this long starts the probe.
    runtime::Duration need = std::chrono::seconds(5);
    // From this power (W) the rider counts as pedalling for the watch.
    double minW = 30;
    // Limit for subscribing to one candidate's crank characteristic.
    runtime::Duration subscribe = std::chrono::seconds(4);
    // How long a candidate has to deliver a positive crank cadence.
    runtime::Duration wait = std::chrono::seconds(6);
    runtime::Duration learnNeed = std::chrono::seconds(20);
    runtime::Duration learnWindow = std::chrono::seconds(60);
    // Pedalling time between two verdicts of the learner.
    runtime::Duration learnStep = std::chrono::seconds(5);
    runtime::Duration learnCoastAfter = std::chrono::seconds(2);
    runtime::Duration learnCoastLong = std::chrono::seconds(5);

    friend bool operator==(const CadenceProbeTiming &, const CadenceProbeTiming &) = default;
};

} // namespace taldo::ble
