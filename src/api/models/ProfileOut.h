/*
 * Gathers the athlete profile into one record, nesting the event, photo, race, series, weight and
 * zone table records by value. Copying a profile therefore copies the nested records and lists
 * with it. fields() lists the top-level members only; the nested records describe their own.
 * Equality descends the same way, through the operator== of the nested types.
 */
#pragma once

#include "api/models/ProfileEventOut.h"
#include "api/models/ProfilePhotoOut.h"
#include "api/models/ProfileRaceOut.h"
#include "api/models/ProfileSeriesOut.h"
#include "api/models/ProfileWeightOut.h"
#include "api/models/ProfileZoneTableOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The athlete profile.
struct ProfileOut {
    // Age and birth_date are separate optionals and nothing here derives one from the other, so
    // one may be set while the other is empty.
    std::optional<std::int64_t> age = std::nullopt;
    std::string at;
    std::optional<std::string> birth_date = std::nullopt;
    std::optional<std::string> city = std::nullopt;
    std::vector<std::string> disciplines;
    std::vector<ProfileEventOut> events;
    std::optional<std::string> first_name = std::nullopt;
    // Holds its own ProfileEventOut, not a reference into events, so a later change to an entry
    // there does not show here.
    std::optional<ProfileEventOut> goal = std::nullopt;
    std::optional<double> height_cm = std::nullopt;
    std::optional<std::string> home_club = std::nullopt;
    std::optional<std::string> last_name = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<ProfilePhotoOut> photo = std::nullopt;
    std::string privacy;
    std::vector<ProfileRaceOut> races;
    bool searchable = false;
    std::vector<ProfileSeriesOut> series;
    std::optional<std::string> slogan = std::nullopt;
    std::string units;
    // Not optional: a profile always carries a weight record, and a default-built one has empty
    // lists and no current point.
    ProfileWeightOut weight;
    std::vector<ProfileZoneTableOut> zones;

    static constexpr std::string_view schemaName = "ProfileOut";

    // The names are string literals, so renaming a member leaves the JSON name as it is until the
    // literal is changed too.
    template <class Self = ProfileOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("age", &Self::age),
                          field("at", &Self::at),
                          field("birth_date", &Self::birth_date),
                          field("city", &Self::city),
                          field("disciplines", &Self::disciplines),
                          field("events", &Self::events),
                          field("first_name", &Self::first_name),
                          field("goal", &Self::goal),
                          field("height_cm", &Self::height_cm),
                          field("home_club", &Self::home_club),
                          field("last_name", &Self::last_name),
                          field("name", &Self::name),
                          field("photo", &Self::photo),
                          field("privacy", &Self::privacy),
                          field("races", &Self::races),
                          field("searchable", &Self::searchable),
                          field("series", &Self::series),
                          field("slogan", &Self::slogan),
                          field("units", &Self::units),
                          field("weight", &Self::weight),
                          field("zones", &Self::zones)};
    }

    friend bool operator==(const ProfileOut &, const ProfileOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileOut);
