#pragma once

#include "api/models/ProfileZoneTableOut.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The answer with all zone tables of the athlete.
struct ProfileZonesOut {
    std::string at;
    std::string units;
    std::vector<ProfileZoneTableOut> zones;

    static constexpr std::string_view schemaName = "ProfileZonesOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("at", &ProfileZonesOut::at), field("units", &ProfileZonesOut::units),
                          field("zones", &ProfileZonesOut::zones)};
    }

    friend bool operator==(const ProfileZonesOut &, const ProfileZonesOut &) = default;
};

} // namespace taldo::api
