/*
 * Records how a planned entry turned out, with a status text and up to three metric comparisons.
 * Each comparison is optional by itself, so an entry can have a duration but no distance.
 */
#pragma once

#include "api/models/PlanMetric.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// How a planned entry was fulfilled.
struct PlanCompliance {
    std::optional<std::string> activity_id = std::nullopt;
    // PlanMetric has a planned value that defaults to 0, so the optional wrapper is what tells a
    // missing comparison from one with a plan of 0.
    std::optional<PlanMetric> distance = std::nullopt;
    std::optional<PlanMetric> duration = std::nullopt;
    std::optional<std::string> linked = std::nullopt;
    std::optional<std::string> primary = std::nullopt;
    // The only member that cannot be unset; it is empty in a default-built value.
    std::string status;
    std::optional<PlanMetric> tss = std::nullopt;

    static constexpr std::string_view schemaName = "PlanCompliance";

    template <class Self = PlanCompliance>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("distance", &Self::distance),
                          field("duration", &Self::duration),
                          field("linked", &Self::linked),
                          field("primary", &Self::primary),
                          field("status", &Self::status),
                          field("tss", &Self::tss)};
    }

    friend bool operator==(const PlanCompliance &, const PlanCompliance &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanCompliance);
