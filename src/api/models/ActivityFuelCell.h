#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The compact fuel figure of an activity.
struct ActivityFuelCell {
    std::optional<double> cho_g = std::nullopt;
    std::optional<double> fat_g = std::nullopt;
    std::optional<double> kcal = std::nullopt;
    bool partial = false;
    bool provisional = false;
    std::optional<std::string> sport = std::nullopt;
    std::string status;

    static constexpr std::string_view schemaName = "ActivityFuelCell";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cho_g", &ActivityFuelCell::cho_g), field("fat_g", &ActivityFuelCell::fat_g),
                          field("kcal", &ActivityFuelCell::kcal), field("partial", &ActivityFuelCell::partial),
                          field("provisional", &ActivityFuelCell::provisional),
                          field("sport", &ActivityFuelCell::sport), field("status", &ActivityFuelCell::status)};
    }

    friend bool operator==(const ActivityFuelCell &, const ActivityFuelCell &) = default;
};

} // namespace taldo::api
