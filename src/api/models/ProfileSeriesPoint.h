/*
 * Stores one dated number of a series together with strings and optional ids for its provenance.
 * ProfileSeriesOut uses the same type for current, points and versions, so a field added here
 * reaches the three of them.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One dated value of a series, with where it came from.
struct ProfileSeriesPoint {
    // The optionals are independent of each other: nothing here ties a filled id to a given
    // source, so readers must test the one they use.
    std::optional<std::string> activity_id = std::nullopt;
    std::string day;
    std::optional<std::string> origin = std::nullopt;
    std::optional<std::string> ref_id = std::nullopt;
    std::string source;
    std::optional<std::string> source_id = std::nullopt;
    std::optional<std::string> status = std::nullopt;
    // Defaults to 0, which cannot be told from a stored 0.
    double value = 0;

    static constexpr std::string_view schemaName = "ProfileSeriesPoint";

    template <class Self = ProfileSeriesPoint>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &Self::activity_id),
                          field("day", &Self::day),
                          field("origin", &Self::origin),
                          field("ref_id", &Self::ref_id),
                          field("source", &Self::source),
                          field("source_id", &Self::source_id),
                          field("status", &Self::status),
                          field("value", &Self::value)};
    }

    friend bool operator==(const ProfileSeriesPoint &, const ProfileSeriesPoint &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileSeriesPoint);
