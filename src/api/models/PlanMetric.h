/*
 * Sets a planned amount beside the amount done, and lists the members for the record coder.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One metric of a planned entry compared with what was done.
struct PlanMetric {
    std::optional<std::string> band = std::nullopt;
    std::optional<double> done = std::nullopt;
    // Stored, not derived from done and planned, so code that changes either of those must update
    // it too.
    std::optional<double> pct = std::nullopt;
    // Not optional, so a metric has a planned amount, 0 by default, even when done is unset.
    double planned = 0;

    static constexpr std::string_view schemaName = "PlanMetric";

    template <class Self = PlanMetric>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("band", &Self::band), field("done", &Self::done),
                          field("pct", &Self::pct), field("planned", &Self::planned)};
    }

    friend bool operator==(const PlanMetric &, const PlanMetric &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanMetric);
