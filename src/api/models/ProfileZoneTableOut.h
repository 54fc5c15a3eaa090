/*
 * Describes one zone table: strings that classify it, the zones, and optional records for the
 * threshold, the zone set and a proposal. The optionals are independent, so a reader has to test
 * them one at a time. ProfileOut and ProfileZonesOut both hold lists of this type, which gives the
 * two the same table layout.
 */
#pragma once

#include "api/models/ProfileThresholdOut.h"
#include "api/models/ProfileZoneOut.h"
#include "api/models/ProfileZoneProposalOut.h"
#include "api/models/ProfileZoneSetOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One zone table.
struct ProfileZoneTableOut {
    // Plain doubles next to zones, with no link kept between them: a change to bounds_pct does not
    // touch lo_pct or hi_pct of the zones.
    std::vector<double> bounds_pct;
    std::string discipline;
    std::string kind;
    std::string metric;
    std::string model;
    std::string origin;
    std::optional<ProfileZoneProposalOut> proposal = std::nullopt;
    std::optional<ProfileThresholdOut> threshold = std::nullopt;
    std::string unit;
    std::optional<ProfileZoneSetOut> zone_set = std::nullopt;
    std::vector<ProfileZoneOut> zones;

    static constexpr std::string_view schemaName = "ProfileZoneTableOut";

    template <class Self = ProfileZoneTableOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("bounds_pct", &Self::bounds_pct),
                          field("discipline", &Self::discipline),
                          field("kind", &Self::kind),
                          field("metric", &Self::metric),
                          field("model", &Self::model),
                          field("origin", &Self::origin),
                          field("proposal", &Self::proposal),
                          field("threshold", &Self::threshold),
                          field("unit", &Self::unit),
                          field("zone_set", &Self::zone_set),
                          field("zones", &Self::zones)};
    }

    // Compares nested records and lists by content, so a differing double in one zone makes the
    // tables unequal.
    friend bool operator==(const ProfileZoneTableOut &, const ProfileZoneTableOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileZoneTableOut);
