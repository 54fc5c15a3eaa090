/*
 * Gathers one activity's figures, texts and nested records into a single value type. The members
 * carry the data, fields() pairs each of them with its JSON key for the record code, and the
 * defaulted comparison works on the members directly. Optional members keep "no value" apart from
 * zero or empty text, while the plain ones start from a default that looks like real data. Nothing
 * here checks one member against another.
 */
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
    // Empty means no figure, which is different from 0: a flat ride can hold 0.0. Test for a value
    // before reading it, because dereferencing an empty optional is undefined.
    std::optional<double> ascent_m = std::nullopt;
    std::optional<double> avg_hr = std::nullopt;
    std::optional<double> avg_power = std::nullopt;
    std::optional<BrickOut> brick = std::nullopt;
    std::optional<double> cadence = std::nullopt;
    std::optional<DoneFuelOut> carbs = std::nullopt;
    std::optional<ActivityCoverOut> cover = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    // A plain list, so "none" and "not given" both look like an empty vector.
    std::vector<Duplicate> duplicates;
    // Not optional: 0 is also the value of a record that nobody has filled in.
    double duration_s = 0;
    std::optional<double> feeling = std::nullopt;
    std::optional<CarriedFrom> feeling_from = std::nullopt;
    std::vector<ActivityFinding> findings;
    std::optional<ActivityFuelCell> fuel = std::nullopt;
    // Empty until filled, so a default-constructed record has no usable identifier.
    std::string id;
    bool indoor = false;
    IngestInfo ingest;
    std::optional<double> intensity_factor = std::nullopt;
    std::optional<double> kcal = std::nullopt;
    // Three states: empty, false and true. Testing the optional itself only tells whether a value
    // is there, so a held false would still pass; read the value, for example with
    // value_or(false).
    std::optional<bool> kcal_estimated = std::nullopt;
    std::optional<std::string> kcal_method = std::nullopt;
    std::optional<double> kj = std::nullopt;
    std::vector<Lap> laps;
    std::optional<double> max_hr = std::nullopt;
    std::optional<double> moving_s = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<CarriedFrom> name_from = std::nullopt;
    // Unlike laps or findings, this list can be absent as well as empty. The two states compare
    // unequal, so do not replace one with the other.
    std::optional<std::vector<SessionNote>> notes = std::nullopt;
    std::optional<double> np_w = std::nullopt;
    std::optional<std::vector<ActivityPhotoOut>> photos = std::nullopt;
    // Held apart from photos and not computed from it. It can have a value while photos is empty,
    // and nothing here keeps it equal to the size of the list.
    std::optional<std::int64_t> photos_n = std::nullopt;
    std::optional<std::string> planned_id = std::nullopt;
    std::optional<RaceFlag> race = std::nullopt;
    std::optional<double> rpe = std::nullopt;
    // Three states, as with kcal_estimated: a held false is not the same as no value.
    std::optional<bool> rpe_by_athlete = std::nullopt;
    std::optional<CarriedFrom> rpe_from = std::nullopt;
    std::string source;
    std::string sport;
    // Kept as text, so equality compares characters: two spellings of the same instant count as
    // different.
    std::string start_time;
    std::optional<std::string> strava_id = std::nullopt;
    std::optional<std::string> sub_sport = std::nullopt;
    std::optional<SweatCellOut> sweat = std::nullopt;
    std::string sync;
    std::optional<TpUploadInfo> tp_upload = std::nullopt;
    // A second distance beside distance_m; either can be present without the other.
    std::optional<double> trainer_distance_m = std::nullopt;
    std::optional<double> tss = std::nullopt;
    // A list, where feeling_from, name_from and rpe_from hold one optional CarriedFrom each.
    std::vector<CarriedTss> tss_from;
    std::optional<std::string> tss_method = std::nullopt;
    std::optional<WeatherOut> weather = std::nullopt;

    static constexpr std::string_view schemaName = "ActivityDetail";

    // As a template, its body is instantiated only where fields() is used.
    template <class Self = ActivityDetail>
    static auto fields()
    {
        using core::json::field;
        // Written by hand in the order of the members, with keys spelled like the member names. A
        // new member needs an entry here as well: without one it would still take part in
        // operator== but be missing from this tuple.
        return std::tuple{field("ascent_m", &Self::ascent_m),
                          field("avg_hr", &Self::avg_hr),
                          field("avg_power", &Self::avg_power),
                          field("brick", &Self::brick), field("cadence", &Self::cadence),
                          field("carbs", &Self::carbs), field("cover", &Self::cover),
                          field("distance_m", &Self::distance_m),
                          field("duplicates", &Self::duplicates),
                          field("duration_s", &Self::duration_s),
                          field("feeling", &Self::feeling),
                          field("feeling_from", &Self::feeling_from),
                          field("findings", &Self::findings), field("fuel", &Self::fuel),
                          field("id", &Self::id), field("indoor", &Self::indoor),
                          field("ingest", &Self::ingest),
                          field("intensity_factor", &Self::intensity_factor),
                          field("kcal", &Self::kcal),
                          field("kcal_estimated", &Self::kcal_estimated),
                          field("kcal_method", &Self::kcal_method), field("kj", &Self::kj),
                          field("laps", &Self::laps), field("max_hr", &Self::max_hr),
                          field("moving_s", &Self::moving_s), field("name", &Self::name),
                          field("name_from", &Self::name_from),
                          field("notes", &Self::notes), field("np_w", &Self::np_w),
                          field("photos", &Self::photos),
                          field("photos_n", &Self::photos_n),
                          field("planned_id", &Self::planned_id),
                          field("race", &Self::race), field("rpe", &Self::rpe),
                          field("rpe_by_athlete", &Self::rpe_by_athlete),
                          field("rpe_from", &Self::rpe_from),
                          field("source", &Self::source), field("sport", &Self::sport),
                          field("start_time", &Self::start_time),
                          field("strava_id", &Self::strava_id),
                          field("sub_sport", &Self::sub_sport),
                          field("sweat", &Self::sweat), field("sync", &Self::sync),
                          field("tp_upload", &Self::tp_upload),
                          field("trainer_distance_m", &Self::trainer_distance_m),
                          field("tss", &Self::tss), field("tss_from", &Self::tss_from),
                          field("tss_method", &Self::tss_method),
                          field("weather", &Self::weather)};
    }

    // Goes member by member and into the nested records, so a member type without a usable
    // operator== would leave this one deleted. Doubles compare exactly, and a NaN makes a record
    // unequal even to its own copy.
    friend bool operator==(const ActivityDetail &, const ActivityDetail &) = default;
};

} // namespace taldo::api

// Stands outside the namespace, hence the fully qualified name.
TALDO_COMPILED_RECORD(taldo::api::ActivityDetail);
