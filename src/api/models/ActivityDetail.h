#pragma once

#include "api/models/ActivityCoverOut.h"
#include "api/models/ActivityFinding.h"
#include "api/models/ActivityFuelCell.h"
#include "api/models/ActivityPhotoOut.h"
#include "api/models/BrickOut.h"
#include "api/models/CarriedFrom.h"
#include "api/models/CarriedTss.h"
#include "api/models/DoneFuelOut.h"
#include "api/models/Duplicate.h"
#include "api/models/IngestInfo.h"
#include "api/models/Lap.h"
#include "api/models/RaceFlag.h"
#include "api/models/SessionNote.h"
#include "api/models/SweatCellOut.h"
#include "api/models/TpUploadInfo.h"
#include "api/models/WeatherOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The server's complete record of one activity. The outbox worker reads id, the ride
// mirror reads distance_m; everything else is carried and compared only.
struct ActivityDetail {
    std::optional<double> ascent_m = std::nullopt;
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> avg_power = std::nullopt;
    std::optional<BrickOut> brick = std::nullopt;
    std::optional<double> cadence = std::nullopt;
    std::optional<DoneFuelOut> carbs = std::nullopt;
    std::optional<ActivityCoverOut> cover = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    std::vector<Duplicate> duplicates;
    double duration_s = 0;
    std::optional<double> feeling = std::nullopt;
    std::optional<CarriedFrom> feeling_from = std::nullopt;
    std::vector<ActivityFinding> findings;
    std::optional<ActivityFuelCell> fuel = std::nullopt;
    std::string id;
    bool indoor = false;
    IngestInfo ingest;
    std::optional<double> intensity_factor = std::nullopt;
    std::optional<double> kcal = std::nullopt;
    std::optional<bool> kcal_estimated = std::nullopt;
    std::optional<std::string> kcal_method = std::nullopt;
    std::optional<double> kj = std::nullopt;
    std::vector<Lap> laps;
    std::optional<double> max_hr = std::nullopt;
    std::optional<double> moving_s = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<CarriedFrom> name_from = std::nullopt;
    std::optional<std::vector<SessionNote>> notes = std::nullopt;
    std::optional<double> np_w = std::nullopt;
    std::optional<std::vector<ActivityPhotoOut>> photos = std::nullopt;
    std::optional<std::int64_t> photos_n = std::nullopt;
    std::optional<std::string> planned_id = std::nullopt;
    std::optional<RaceFlag> race = std::nullopt;
    std::optional<double> rpe = std::nullopt;
    std::optional<bool> rpe_by_athlete = std::nullopt;
    std::optional<CarriedFrom> rpe_from = std::nullopt;
    std::string source;
    std::string sport;
    std::string start_time;
    std::optional<std::string> strava_id = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;
    std::optional<SweatCellOut> sweat = std::nullopt;
    std::string sync;
    std::optional<TpUploadInfo> tp_upload = std::nullopt;
    std::optional<double> trainer_distance_m = std::nullopt;
    std::optional<double> tss = std::nullopt;
    std::vector<CarriedTss> tss_from;
    std::optional<std::string> tss_method = std::nullopt;
    std::optional<WeatherOut> weather = std::nullopt;

    static constexpr std::string_view schemaName = "ActivityDetail";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("ascent_m", &ActivityDetail::ascent_m),
                          field("avg_hr", &ActivityDetail::avg_hr),
                          field("avg_power", &ActivityDetail::avg_power),
                          field("brick", &ActivityDetail::brick), field("cadence", &ActivityDetail::cadence),
                          field("carbs", &ActivityDetail::carbs), field("cover", &ActivityDetail::cover),
                          field("distance_m", &ActivityDetail::distance_m),
                          field("duplicates", &ActivityDetail::duplicates),
                          field("duration_s", &ActivityDetail::duration_s),
                          field("feeling", &ActivityDetail::feeling),
                          field("feeling_from", &ActivityDetail::feeling_from),
                          field("findings", &ActivityDetail::findings), field("fuel", &ActivityDetail::fuel),
                          field("id", &ActivityDetail::id), field("indoor", &ActivityDetail::indoor),
                          field("ingest", &ActivityDetail::ingest),
                          field("intensity_factor", &ActivityDetail::intensity_factor),
                          field("kcal", &ActivityDetail::kcal),
                          field("kcal_estimated", &ActivityDetail::kcal_estimated),
                          field("kcal_method", &ActivityDetail::kcal_method), field("kj", &ActivityDetail::kj),
                          field("laps", &ActivityDetail::laps), field("max_hr", &ActivityDetail::max_hr),
                          field("moving_s", &ActivityDetail::moving_s), field("name", &ActivityDetail::name),
                          field("name_from", &ActivityDetail::name_from),
                          field("notes", &ActivityDetail::notes), field("np_w", &ActivityDetail::np_w),
                          field("photos", &ActivityDetail::photos),
                          field("photos_n", &ActivityDetail::photos_n),
                          field("planned_id", &ActivityDetail::planned_id),
                          field("race", &ActivityDetail::race), field("rpe", &ActivityDetail::rpe),
                          field("rpe_by_athlete", &ActivityDetail::rpe_by_athlete),
                          field("rpe_from", &ActivityDetail::rpe_from),
                          field("source", &ActivityDetail::source), field("sport", &ActivityDetail::sport),
                          field("start_time", &ActivityDetail::start_time),
                          field("strava_id", &ActivityDetail::strava_id),
                          field("sub_sport", &ActivityDetail::sub_sport),
                          field("sweat", &ActivityDetail::sweat), field("sync", &ActivityDetail::sync),
                          field("tp_upload", &ActivityDetail::tp_upload),
                          field("trainer_distance_m", &ActivityDetail::trainer_distance_m),
                          field("tss", &ActivityDetail::tss), field("tss_from", &ActivityDetail::tss_from),
                          field("tss_method", &ActivityDetail::tss_method),
                          field("weather", &ActivityDetail::weather)};
    }

    friend bool operator==(const ActivityDetail &, const ActivityDetail &) = default;
};

} // namespace taldo::api
