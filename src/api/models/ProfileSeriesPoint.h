#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One dated value of a series, with where it came from.
struct ProfileSeriesPoint {
    std::optional<std::string> activity_id = std::nullopt;
    std::string day;
    std::optional<std::string> origin = std::nullopt;
    std::optional<std::string> ref_id = std::nullopt;
    std::string source;
    std::optional<std::string> source_id = std::nullopt;
    std::optional<std::string> status = std::nullopt;
    double value = 0;

    static constexpr std::string_view schemaName = "ProfileSeriesPoint";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &ProfileSeriesPoint::activity_id),
                          field("day", &ProfileSeriesPoint::day),
                          field("origin", &ProfileSeriesPoint::origin),
                          field("ref_id", &ProfileSeriesPoint::ref_id),
                          field("source", &ProfileSeriesPoint::source),
                          field("source_id", &ProfileSeriesPoint::source_id),
                          field("status", &ProfileSeriesPoint::status),
                          field("value", &ProfileSeriesPoint::value)};
    }

    friend bool operator==(const ProfileSeriesPoint &, const ProfileSeriesPoint &) = default;
};

} // namespace taldo::api
