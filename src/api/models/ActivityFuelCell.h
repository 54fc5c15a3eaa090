/*
 * Carries a short set of fuel amounts together with a status and two flags that qualify them.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The compact fuel figure of an activity.
struct ActivityFuelCell {
    // The three amounts are separately optional, so one may be present while another is missing;
    // an empty one is not zero grams.
    std::optional<double> cho_g = std::nullopt;
    std::optional<double> fat_g = std::nullopt;
    std::optional<double> kcal = std::nullopt;
    // Both flags start false, so a default-constructed record reads as neither partial nor
    // provisional.
    bool partial = false;
    bool provisional = false;
    std::optional<std::string> sport = std::nullopt;
    std::string status;

    static constexpr std::string_view schemaName = "ActivityFuelCell";

    template <class Self = ActivityFuelCell>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cho_g", &Self::cho_g), field("fat_g", &Self::fat_g),
                          field("kcal", &Self::kcal), field("partial", &Self::partial),
                          field("provisional", &Self::provisional),
                          field("sport", &Self::sport), field("status", &Self::status)};
    }

    friend bool operator==(const ActivityFuelCell &, const ActivityFuelCell &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ActivityFuelCell);
