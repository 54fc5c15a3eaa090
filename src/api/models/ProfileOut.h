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
    std::optional<std::int64_t> age = std::nullopt;
    std::string at;
    std::optional<std::string> birth_date = std::nullopt;
    std::optional<std::string> city = std::nullopt;
    std::vector<std::string> disciplines;
    std::vector<ProfileEventOut> events;
    std::optional<std::string> first_name = std::nullopt;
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
    ProfileWeightOut weight;
    std::vector<ProfileZoneTableOut> zones;

    static constexpr std::string_view schemaName = "ProfileOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("age", &ProfileOut::age),
                          field("at", &ProfileOut::at),
                          field("birth_date", &ProfileOut::birth_date),
                          field("city", &ProfileOut::city),
                          field("disciplines", &ProfileOut::disciplines),
                          field("events", &ProfileOut::events),
                          field("first_name", &ProfileOut::first_name),
                          field("goal", &ProfileOut::goal),
                          field("height_cm", &ProfileOut::height_cm),
                          field("home_club", &ProfileOut::home_club),
                          field("last_name", &ProfileOut::last_name),
                          field("name", &ProfileOut::name),
                          field("photo", &ProfileOut::photo),
                          field("privacy", &ProfileOut::privacy),
                          field("races", &ProfileOut::races),
                          field("searchable", &ProfileOut::searchable),
                          field("series", &ProfileOut::series),
                          field("slogan", &ProfileOut::slogan),
                          field("units", &ProfileOut::units),
                          field("weight", &ProfileOut::weight),
                          field("zones", &ProfileOut::zones)};
    }

    friend bool operator==(const ProfileOut &, const ProfileOut &) = default;
};

} // namespace taldo::api
