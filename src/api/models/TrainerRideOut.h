#pragma once

#include "api/models/TrainerRideDistanceOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One uploaded ride of the ride list.
struct TrainerRideOut {
    std::optional<double> avg_cadence = std::nullopt;
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> avg_power_w = std::nullopt;
    std::optional<TrainerRideDistanceOut> distance = std::nullopt;
    std::optional<std::string> duplicate_of = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    std::optional<double> elapsed_s = std::nullopt;
    std::string id;
    std::optional<double> intensity_factor = std::nullopt;
    std::string kind;
    std::optional<double> kj = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<double> np_w = std::nullopt;
    std::string on;
    std::optional<std::string> planned_id = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    std::string start_time;
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerRideOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_cadence", &TrainerRideOut::avg_cadence),
                          field("avg_hr", &TrainerRideOut::avg_hr),
                          field("avg_power_w", &TrainerRideOut::avg_power_w),
                          field("distance", &TrainerRideOut::distance),
                          field("duplicate_of", &TrainerRideOut::duplicate_of),
                          field("duration_s", &TrainerRideOut::duration_s),
                          field("elapsed_s", &TrainerRideOut::elapsed_s), field("id", &TrainerRideOut::id),
                          field("intensity_factor", &TrainerRideOut::intensity_factor),
                          field("kind", &TrainerRideOut::kind), field("kj", &TrainerRideOut::kj),
                          field("name", &TrainerRideOut::name), field("np_w", &TrainerRideOut::np_w),
                          field("on", &TrainerRideOut::on), field("planned_id", &TrainerRideOut::planned_id),
                          field("protocol_id", &TrainerRideOut::protocol_id),
                          field("start_time", &TrainerRideOut::start_time), field("tss", &TrainerRideOut::tss)};
    }

    friend bool operator==(const TrainerRideOut &, const TrainerRideOut &) = default;
};

} // namespace taldo::api
