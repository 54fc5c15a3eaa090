/*
 * Describes the weather of one activity as plain data whose members fields() ties to their keys.
 * Figures that may be missing are optional; the others start at zero or empty, so a default-built
 * record cannot show whether they were set.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The weather of an activity.
struct WeatherOut {
    std::optional<std::string> fetched_at = std::nullopt;
    std::optional<double> humidity_pct = std::nullopt;
    double precip_mm = 0;
    std::string source;
    std::vector<std::string> tags;
    double temp_c = 0;
    double temp_max_c = 0;
    double temp_min_c = 0;
    // A code of 0 is a value, not a missing one: test has_value(), not the number.
    std::optional<std::int64_t> weather_code = std::nullopt;
    std::optional<double> wind_from_deg = std::nullopt;
    std::optional<double> wind_ms = std::nullopt;

    static constexpr std::string_view schemaName = "WeatherOut";

    // As a template, its body is instantiated only where something uses it, with Self defaulting
    // to the record itself.
    template <class Self = WeatherOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("fetched_at", &Self::fetched_at),
                          field("humidity_pct", &Self::humidity_pct),
                          field("precip_mm", &Self::precip_mm), field("source", &Self::source),
                          field("tags", &Self::tags), field("temp_c", &Self::temp_c),
                          field("temp_max_c", &Self::temp_max_c),
                          field("temp_min_c", &Self::temp_min_c),
                          field("weather_code", &Self::weather_code),
                          field("wind_from_deg", &Self::wind_from_deg),
                          field("wind_ms", &Self::wind_ms)};
    }

    // Takes fetched_at into account, so equal readings with different fetch times are unequal.
    friend bool operator==(const WeatherOut &, const WeatherOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::WeatherOut);
