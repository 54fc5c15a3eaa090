#pragma once

#include "api/models/ThresholdEntry.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The thresholds in force.
struct ThresholdsOut {
    std::string at;
    std::vector<ThresholdEntry> items;

    static constexpr std::string_view schemaName = "ThresholdsOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("at", &ThresholdsOut::at), field("items", &ThresholdsOut::items)};
    }

    friend bool operator==(const ThresholdsOut &, const ThresholdsOut &) = default;
};

} // namespace taldo::api
