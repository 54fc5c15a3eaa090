/*
 * Carries the summary of one ride and forms the items of TrainerRidesOut. Its members also appear,
 * with the same names and types, in TrainerRideDetailOut, which adds the laps, room and upload
 * state. There is no conversion between the two here, so code that needs both has to copy member
 * by member.
 */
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
    // The full distance record, not just a number: the metres are in its `distance_m`, to be read
    // only after checking that this optional is set.
    std::optional<TrainerRideDistanceOut> distance = std::nullopt;
    std::optional<std::string> duplicate_of = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    std::optional<double> elapsed_s = std::nullopt;
    std::string id;
    std::optional<double> intensity_factor = std::nullopt;
    std::string kind;
    std::optional<double> kj = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    // Together with `intensity_factor` and `tss` this is plain stored data; setting one does not
    // update the others.
    std::optional<double> np_w = std::nullopt;
    std::string on;
    std::optional<std::string> planned_id = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    std::string start_time;
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerRideOut";

    // The order here follows the declarations, which makes a forgotten member easy to spot when
    // the two lists are compared.
    template <class Self = TrainerRideOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_cadence", &Self::avg_cadence),
                          field("avg_hr", &Self::avg_hr),
                          field("avg_power_w", &Self::avg_power_w),
                          field("distance", &Self::distance),
                          field("duplicate_of", &Self::duplicate_of),
                          field("duration_s", &Self::duration_s),
                          field("elapsed_s", &Self::elapsed_s), field("id", &Self::id),
                          field("intensity_factor", &Self::intensity_factor),
                          field("kind", &Self::kind), field("kj", &Self::kj),
                          field("name", &Self::name), field("np_w", &Self::np_w),
                          field("on", &Self::on), field("planned_id", &Self::planned_id),
                          field("protocol_id", &Self::protocol_id),
                          field("start_time", &Self::start_time), field("tss", &Self::tss)};
    }

    // Also compares the nested distance, so two items with equal summary figures still differ if
    // one has no distance.
    friend bool operator==(const TrainerRideOut &, const TrainerRideOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRideOut);
