#pragma once

#include "core/blecodec/CrankCadence.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <optional>

namespace taldo::ble {

// Turns successive crank counts into a cadence, and a crank that has stood
// still for `stoppedAfter` into 0 rpm. Owned by one running loop.
struct CadenceTracker {
    runtime::Duration stoppedAfter{};
    core::blecodec::CrankCadence cadence{};
    // The crank count last seen to change, and when.
    std::optional<std::uint16_t> lastRevolutions{};
    std::optional<runtime::MonotonicTime> lastChange{};

    explicit CadenceTracker(runtime::Duration stoppedAfter) : stoppedAfter(stoppedAfter) {}

    // The cadence to publish for one crank sample, if any.
    std::optional<double> step(std::uint16_t revolutions, std::uint16_t eventTime1024, runtime::MonotonicTime now);
};

} // namespace taldo::ble
