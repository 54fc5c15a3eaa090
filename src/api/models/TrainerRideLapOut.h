/*
 * Holds one lap's position and averages; TrainerRideDetailOut keeps these in its `laps` vector.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One lap of an uploaded ride.
struct TrainerRideLapOut {
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> avg_power = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    // A stored number, not tied to the lap's place in the vector; nothing here keeps the two in
    // step.
    std::int64_t idx = 0;
    // Starts at 0 and cannot be absent, while `duration_s` can, so an end time can be worked out
    // only after checking `duration_s`.
    double start_s = 0;

    static constexpr std::string_view schemaName = "TrainerRideLapOut";

    template <class Self = TrainerRideLapOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_hr", &Self::avg_hr),
                          field("avg_power", &Self::avg_power),
                          field("duration_s", &Self::duration_s),
                          field("idx", &Self::idx), field("start_s", &Self::start_s)};
    }

    friend bool operator==(const TrainerRideLapOut &, const TrainerRideLapOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRideLapOut);
