/*
 * Describes a lap by index, start and trigger, with averages, distance and duration that can be
 * absent.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One lap of an activity.
struct Lap {
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> avg_power = std::nullopt;
    std::optional<double> avg_speed = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    // Starts at 0, so a default-built lap looks like one with index 0. Nothing here checks that
    // indexes are unique or consecutive.
    std::int64_t idx = 0;
    double start_s = 0;
    std::string trigger;

    static constexpr std::string_view schemaName = "Lap";

    template <class Self = Lap>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_hr", &Self::avg_hr), field("avg_power", &Self::avg_power),
                          field("avg_speed", &Self::avg_speed), field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s), field("idx", &Self::idx),
                          field("start_s", &Self::start_s), field("trigger", &Self::trigger)};
    }

    // Doubles are compared exactly, with no tolerance: 0.1 + 0.2 does not equal 0.3. A lap holding
    // a NaN is unequal even to its own copy.
    friend bool operator==(const Lap &, const Lap &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Lap);
