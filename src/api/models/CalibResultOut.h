/*
 * Pairs a measured value with its unit and display text, and optionally with the value in force.
 * Numbers and their formatted strings are separate members that this type does not synchronise.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One value yielded by an evaluation.
struct CalibResultOut {
    std::string derivation;
    std::string discipline;
    std::string formatted;
    // With value 250 and this at nullopt there is nothing to compare against. Treating the missing
    // number as 0 would report a gain of 250, so check has_value() before subtracting.
    std::optional<double> in_force = std::nullopt;
    // Has its own empty state, so its presence must be tested separately from in_force.
    std::optional<std::string> in_force_formatted = std::nullopt;
    std::string label;
    std::string metric;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "CalibResultOut";

    template <class Self = CalibResultOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("derivation", &Self::derivation),
                          field("discipline", &Self::discipline),
                          field("formatted", &Self::formatted),
                          field("in_force", &Self::in_force),
                          field("in_force_formatted", &Self::in_force_formatted),
                          field("label", &Self::label),
                          field("metric", &Self::metric),
                          field("unit", &Self::unit),
                          field("value", &Self::value)};
    }

    friend bool operator==(const CalibResultOut &, const CalibResultOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibResultOut);
