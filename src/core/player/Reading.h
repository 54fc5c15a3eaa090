#pragma once

#include "core/fit/FitSample.h"
#include "core/fit/SourceStamp.h"

#include <cstdint>
#include <optional>

namespace taldo::core {

// What the session player is given for one second: the arbitrated values,
// what every source reported, and which source supplied each headline value.
// Every field may be absent.
struct Reading {
    std::optional<std::int64_t> power_w;
    // 0 means the pedals stand still.
    std::optional<std::int64_t> cadence_rpm;
    std::optional<std::int64_t> hr_bpm;
    // The speed a device (trainer or speed sensor) reported.
    std::optional<double> speed_ms;
    std::optional<SourceReadings> power_by;
    std::optional<SourceReadings> cadence_by;
    std::optional<SourceReadings> hr_by;
    std::optional<double> core_c;
    std::optional<double> skin_c;
    std::optional<double> hsi;
    std::optional<double> room_c;
    std::optional<SourceStamp> src;

    friend bool operator==(const Reading &, const Reading &) = default;
};

} // namespace taldo::core
