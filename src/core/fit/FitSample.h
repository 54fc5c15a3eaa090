#pragma once

#include "core/fit/SourceStamp.h"
#include "core/support/Record.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace taldo::core {

// Readings of one metric by source identifier; a source that gave nothing in
// the second keeps its key with no value (null in JSON).
using SourceReadings = std::map<std::string, std::optional<std::int64_t>>;

// One recorded second of riding. `t` is milliseconds since the Unix epoch.
// The trainer_/meter_ fields are the older fixed two-source form of the
// per-source maps; they are read only when the matching map is absent.
struct FitSample {
    std::int64_t t = 0;
    std::optional<std::int64_t> power_w;
    std::optional<std::int64_t> hr_bpm;
    std::optional<std::int64_t> cadence_rpm;
    std::optional<double> speed_ms;
    std::optional<double> distance_m;
    std::optional<std::int64_t> trainer_power_w;
    std::optional<std::int64_t> meter_power_w;
    std::optional<std::int64_t> trainer_cadence_rpm;
    std::optional<std::int64_t> meter_cadence_rpm;
    std::optional<SourceReadings> power_by;
    std::optional<SourceReadings> cadence_by;
    std::optional<SourceReadings> hr_by;
    std::optional<double> core_c;
    std::optional<double> skin_c;
    std::optional<double> hsi;
    std::optional<double> room_c;
    std::optional<SourceStamp> src;
    std::optional<double> device_speed_ms;

    template <class Self = FitSample>
    static auto fields()
    {
        using S = Self;
        return std::tuple{json::field("t", &S::t),
                          json::field("power_w", &S::power_w),
                          json::field("hr_bpm", &S::hr_bpm),
                          json::field("cadence_rpm", &S::cadence_rpm),
                          json::field("speed_ms", &S::speed_ms),
                          json::field("distance_m", &S::distance_m),
                          json::field("trainer_power_w", &S::trainer_power_w),
                          json::field("meter_power_w", &S::meter_power_w),
                          json::field("trainer_cadence_rpm", &S::trainer_cadence_rpm),
                          json::field("meter_cadence_rpm", &S::meter_cadence_rpm),
                          json::field("power_by", &S::power_by),
                          json::field("cadence_by", &S::cadence_by),
                          json::field("hr_by", &S::hr_by),
                          json::field("core_c", &S::core_c),
                          json::field("skin_c", &S::skin_c),
                          json::field("hsi", &S::hsi),
                          json::field("room_c", &S::room_c),
                          json::field("src", &S::src),
                          json::field("device_speed_ms", &S::device_speed_ms)};
    }
    friend bool operator==(const FitSample &, const FitSample &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::FitSample);
