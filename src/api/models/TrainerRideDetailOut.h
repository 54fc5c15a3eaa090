/*
 * Gathers one ride's summary figures with its laps, distance, room and upload state in a single
 * value. It carries the same summary members as TrainerRideOut and adds `distance_missing`,
 * `fit_url`, `laps`, `room` and `strava_upload`. The two structs share no base, so a change to a
 * common member has to be made in both, in the member list and in the table.
 */
#pragma once

#include "api/models/StravaUploadOut.h"
#include "api/models/TrainerRideDistanceOut.h"
#include "api/models/TrainerRideLapOut.h"
#include "api/models/TrainerRideRoomOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One uploaded ride in full (GET "v1/trainer/rides/<id>"). Its equality tells the
// results screen whether the detail it shows has changed.
struct TrainerRideDetailOut {
    std::optional<double> avg_cadence = std::nullopt;
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> avg_power_w = std::nullopt;
    std::optional<TrainerRideDistanceOut> distance = std::nullopt;
    // Independent of `distance`: the types allow both to be set or both to be empty, so a reader
    // must check each.
    std::optional<std::string> distance_missing = std::nullopt;
    std::optional<std::string> duplicate_of = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    std::optional<double> elapsed_s = std::nullopt;
    std::optional<std::string> fit_url = std::nullopt;
    std::string id;
    std::optional<double> intensity_factor = std::nullopt;
    std::string kind;
    std::optional<double> kj = std::nullopt;
    // Has no optional around it, so a ride without laps and a ride whose laps were not given both
    // show as an empty vector.
    std::vector<TrainerRideLapOut> laps;
    std::optional<std::string> name = std::nullopt;
    std::optional<double> np_w = std::nullopt;
    std::string on;
    std::optional<std::string> planned_id = std::nullopt;
    std::optional<std::string> protocol_id = std::nullopt;
    // Brings its own rider list along by value, so copying a detail copies the riders too.
    std::optional<TrainerRideRoomOut> room = std::nullopt;
    std::string start_time;
    std::optional<StravaUploadOut> strava_upload = std::nullopt;
    std::optional<double> tss = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerRideDetailOut";

    // Nested records are listed by one key each; their own members come from their own tables.
    template <class Self = TrainerRideDetailOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avg_cadence", &Self::avg_cadence),
                          field("avg_hr", &Self::avg_hr),
                          field("avg_power_w", &Self::avg_power_w),
                          field("distance", &Self::distance),
                          field("distance_missing", &Self::distance_missing),
                          field("duplicate_of", &Self::duplicate_of),
                          field("duration_s", &Self::duration_s),
                          field("elapsed_s", &Self::elapsed_s),
                          field("fit_url", &Self::fit_url),
                          field("id", &Self::id),
                          field("intensity_factor", &Self::intensity_factor),
                          field("kind", &Self::kind), field("kj", &Self::kj),
                          field("laps", &Self::laps),
                          field("name", &Self::name),
                          field("np_w", &Self::np_w), field("on", &Self::on),
                          field("planned_id", &Self::planned_id),
                          field("protocol_id", &Self::protocol_id),
                          field("room", &Self::room),
                          field("start_time", &Self::start_time),
                          field("strava_upload", &Self::strava_upload),
                          field("tss", &Self::tss)};
    }

    // Goes down into the laps, distance, room and upload state, so a change in any of them counts.
    // With the same laps in another order, or one lap's `avg_hr` going from empty to 0, the two
    // details are unequal.
    friend bool operator==(const TrainerRideDetailOut &, const TrainerRideDetailOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRideDetailOut);
