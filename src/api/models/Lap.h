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
    std::int64_t idx = 0;
    double start_s = 0;
    std::string trigger;

    static constexpr std::string_view schemaName = "Lap";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_hr", &Lap::avg_hr), field("avg_power", &Lap::avg_power),
                          field("avg_speed", &Lap::avg_speed), field("distance_m", &Lap::distance_m),
                          field("duration_s", &Lap::duration_s), field("idx", &Lap::idx),
                          field("start_s", &Lap::start_s), field("trigger", &Lap::trigger)};
    }

    friend bool operator==(const Lap &, const Lap &) = default;
};

} // namespace taldo::api
