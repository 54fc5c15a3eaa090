/*
 * Gathers one session's fuelling figures and nests the fluid and stimulus records inside them.
 * Both nested records are optional and held by value, so a copy of this record owns its own copies
 * of them. The field table names the nested members like plain ones.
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

// The fuelling advice for one session.
struct SessionFuelOut {
    // Starts at 0 and cannot show that it was never set, unlike the optional `demand_g_h` and
    // `g_h`.
    double cap_g_h = 0;
    std::string cap_source;
    std::optional<double> demand_g_h = std::nullopt;
    std::optional<SessionFluidOut> fluid = std::nullopt;
    std::optional<std::int64_t> g_h = std::nullopt;
    std::string model;
    std::string reason;
    // Order and repeats count in the comparison: {"a", "b"} differs from {"b", "a"}.
    std::vector<std::string> sources;
    std::optional<StimulusOut> stimulus = std::nullopt;
    bool water_only = false;

    static constexpr std::string_view schemaName = "SessionFuelOut";

    template <class Self = SessionFuelOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cap_g_h", &Self::cap_g_h),
                          field("cap_source", &Self::cap_source),
                          field("demand_g_h", &Self::demand_g_h),
                          field("fluid", &Self::fluid),
                          field("g_h", &Self::g_h),
                          field("model", &Self::model),
                          field("reason", &Self::reason),
                          field("sources", &Self::sources),
                          field("stimulus", &Self::stimulus),
                          field("water_only", &Self::water_only)};
    }

    // Relies on the operator== of SessionFluidOut and StimulusOut; without them this default would
    // be deleted.
    friend bool operator==(const SessionFuelOut &, const SessionFuelOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::SessionFuelOut);
