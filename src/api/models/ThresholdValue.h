/*
 * Pairs a number with its unit and the details of where it came from. ThresholdEntry stores it in
 * three places: by source, as the value in force and under `taldo`.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One value of a threshold with its provenance.
struct ThresholdValue {
    std::optional<std::string> activity_id = std::nullopt;
    std::string effective_from;
    std::string origin;
    std::optional<std::string> source = std::nullopt;
    std::string unit;
    // Starts at 0, which looks the same as a real 0. A missing threshold is shown by leaving the
    // surrounding optional empty.
    double value = 0;

    static constexpr std::string_view schemaName = "ThresholdValue";

    template <class Self = ThresholdValue>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("effective_from", &Self::effective_from),
                          field("origin", &Self::origin),
                          field("source", &Self::source),
                          field("unit", &Self::unit),
                          field("value", &Self::value)};
    }

    friend bool operator==(const ThresholdValue &, const ThresholdValue &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ThresholdValue);
