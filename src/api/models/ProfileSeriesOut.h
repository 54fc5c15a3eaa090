/*
 * Holds a series with its label, unit and format, next to the points that carry the values. The
 * current member stores a whole point of its own, not an index into points, so changing one leaves
 * the other as it was.
 */
#pragma once

#include "api/models/ProfileSeriesPoint.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One series of the athlete profile.
struct ProfileSeriesOut {
    std::optional<ProfileSeriesPoint> current = std::nullopt;
    // A plain number that starts at 0; setting it does not round the doubles in points.
    std::int64_t decimals = 0;
    std::optional<std::string> format = std::nullopt;
    std::string href;
    std::string key;
    std::string label;
    std::string note;
    std::vector<ProfileSeriesPoint> points;
    std::string unit;
    // An empty optional and an optional with an empty list are two different states and compare
    // unequal, whereas points has just the empty list.
    std::optional<std::vector<ProfileSeriesPoint>> versions = std::nullopt;

    static constexpr std::string_view schemaName = "ProfileSeriesOut";

    template <class Self = ProfileSeriesOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("current", &Self::current), field("decimals", &Self::decimals),
            field("format", &Self::format),   field("href", &Self::href),
            field("key", &Self::key),         field("label", &Self::label),
            field("note", &Self::note),       field("points", &Self::points),
            field("unit", &Self::unit),       field("versions", &Self::versions)};
    }

    friend bool operator==(const ProfileSeriesOut &, const ProfileSeriesOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileSeriesOut);
