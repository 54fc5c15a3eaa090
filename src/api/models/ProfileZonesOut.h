/*
 * Wraps the list of zone tables with at and units; ProfileOut has members of the same names and
 * types, but declares them itself, so a change here does not carry over.
 */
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
    // Starts empty, and the order of the tables counts in equality.
    std::vector<ProfileZoneTableOut> zones;

    static constexpr std::string_view schemaName = "ProfileZonesOut";

    template <class Self = ProfileZonesOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("at", &Self::at), field("units", &Self::units),
                          field("zones", &Self::zones)};
    }

    friend bool operator==(const ProfileZonesOut &, const ProfileZonesOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileZonesOut);
