#pragma once

#include "core/program/ProgramRoad.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The distance of a ride as the server worked it out, with the split of its seconds
// between the trainer's own speed and the virtual road.
struct TrainerRideDistanceOut {
    std::optional<double> avg_speed_ms = std::nullopt;
    std::optional<std::int64_t> device_s = std::nullopt;
    double distance_m = 0;
    std::optional<core::ProgramRoad> road = std::nullopt;
    std::string source;
    std::optional<std::int64_t> virtual_s = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerRideDistanceOut";

    template <class Self = TrainerRideDistanceOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_speed_ms", &Self::avg_speed_ms),
                          field("device_s", &Self::device_s),
                          field("distance_m", &Self::distance_m),
                          field("road", &Self::road),
                          field("source", &Self::source),
                          field("virtual_s", &Self::virtual_s)};
    }

    friend bool operator==(const TrainerRideDistanceOut &, const TrainerRideDistanceOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRideDistanceOut);
