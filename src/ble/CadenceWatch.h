#pragma once

#include "runtime/Clock.h"

#include <optional>

namespace taldo::ble {

// Notices a rider who pushes power while the trainer reports no cadence:
// fires once, when power of at least `minW` without a positive cadence has
// lasted `need`. A plain value; its owner serialises access.
struct CadenceWatch {
    runtime::Duration need{};
    double minW = 0;
    std::optional<runtime::MonotonicTime> since{};
    bool fired = false;

    CadenceWatch(runtime::Duration need, double minW) : need(need), minW(minW) {}

    // True exactly once, on the packet at which the watch fires. A cadence
    // that is absent, 0 or negative counts as missing.
    bool push(std::optional<double> power, std::optional<double> cadence, runtime::MonotonicTime at);

    friend bool operator==(const CadenceWatch &, const CadenceWatch &) = default;
};

} // namespace taldo::ble
