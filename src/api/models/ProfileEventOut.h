/*
 * Describes a profile event as plain data, used by ProfileOut both for its events list and for its
 * goal, so a change of a field here alters both places in the JSON.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One event of the profile, as listed or as the goal.
struct ProfileEventOut {
    std::string date;
    std::string id;
    std::string name;
    std::optional<std::string> race_plan_slug = std::nullopt;
    std::string source;
    // Empty is the state without a target time; 0 would be a stored value, and the two compare
    // unequal.
    std::optional<double> target_time_s = std::nullopt;

    static constexpr std::string_view schemaName = "ProfileEventOut";

    template <class Self = ProfileEventOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date),
                          field("id", &Self::id),
                          field("name", &Self::name),
                          field("race_plan_slug", &Self::race_plan_slug),
                          field("source", &Self::source),
                          field("target_time_s", &Self::target_time_s)};
    }

    friend bool operator==(const ProfileEventOut &, const ProfileEventOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfileEventOut);
