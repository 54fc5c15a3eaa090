/*
 * Sets carbohydrate advice for a session beside the intake recorded for it. The cap, the texts and
 * the source list are plain members, while demand, intake, fluid and the advised rate may be
 * missing. CalendarSession embeds this record by value, so a change to its members also changes
 * the size and equality of a calendar session.
 */
#pragma once

#include "api/models/SessionFluidOut.h"
#include "api/models/StimulusOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// Carbohydrate advice for a done session, set against what the athlete ate.
struct DoneFuelOut {
    double cap_g_h = 0;
    std::string cap_source;
    std::optional<double> demand_g_h = std::nullopt;
    std::string demanded;
    // No record of eating differs from having eaten 0 g: the first is nullopt, the second an
    // engaged 0. Code that judges intake must keep them apart.
    std::optional<double> eaten_g = std::nullopt;
    std::optional<double> eaten_g_h = std::nullopt;
    std::optional<std::string> eaten_verdict = std::nullopt;
    std::optional<SessionFluidOut> fluid = std::nullopt;
    // A whole number, unlike the double rates around it. Assigning 62.7 would store 62, so round
    // beforehand if the nearest gram matters.
    std::optional<std::int64_t> g_h = std::nullopt;
    std::string model;
    std::string reason;
    std::vector<std::string> sources;
    std::optional<StimulusOut> stimulus = std::nullopt;
    std::string text;
    bool water_only = false;

    static constexpr std::string_view schemaName = "DoneFuelOut";

    // Not a template, unlike fields() in the other records here. Its body is therefore compiled
    // wherever the header is included, even if nothing calls it, and it names DoneFuelOut
    // directly.
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cap_g_h", &DoneFuelOut::cap_g_h),
                          field("cap_source", &DoneFuelOut::cap_source),
                          field("demand_g_h", &DoneFuelOut::demand_g_h),
                          field("demanded", &DoneFuelOut::demanded), field("eaten_g", &DoneFuelOut::eaten_g),
                          field("eaten_g_h", &DoneFuelOut::eaten_g_h),
                          field("eaten_verdict", &DoneFuelOut::eaten_verdict),
                          field("fluid", &DoneFuelOut::fluid), field("g_h", &DoneFuelOut::g_h),
                          field("model", &DoneFuelOut::model), field("reason", &DoneFuelOut::reason),
                          field("sources", &DoneFuelOut::sources), field("stimulus", &DoneFuelOut::stimulus),
                          field("text", &DoneFuelOut::text), field("water_only", &DoneFuelOut::water_only)};
    }

    friend bool operator==(const DoneFuelOut &, const DoneFuelOut &) = default;
};

} // namespace taldo::api
