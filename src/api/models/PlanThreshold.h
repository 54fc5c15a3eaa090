/*
 * Holds one threshold value with its metric, unit, discipline and start date, and lists them for
 * the record coder. It is embedded by value in both estimates and targets, so a new member here
 * changes those records too.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A threshold value that an estimate or a target refers to.
struct PlanThreshold {
    std::string discipline;
    std::string effective_from;
    std::string metric;
    std::string origin;
    // The only member that can be unset, whereas origin is plain text that starts empty.
    std::optional<std::string> source = std::nullopt;
    std::string unit;
    // Read it together with unit and metric: equality compares the raw number and the unit text
    // without converting, so 1 km and 1000 m would be unequal.
    double value = 0;

    static constexpr std::string_view schemaName = "PlanThreshold";

    template <class Self = PlanThreshold>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("discipline", &Self::discipline),
                          field("effective_from", &Self::effective_from),
                          field("metric", &Self::metric),
                          field("origin", &Self::origin),
                          field("source", &Self::source),
                          field("unit", &Self::unit),
                          field("value", &Self::value)};
    }

    friend bool operator==(const PlanThreshold &, const PlanThreshold &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanThreshold);
