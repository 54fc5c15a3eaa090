#pragma once

#include "api/models/ThresholdValue.h"
#include "core/support/Record.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One threshold metric of one discipline.
struct ThresholdEntry {
    std::map<std::string, ThresholdValue> by_source;
    std::string discipline;
    std::optional<ThresholdValue> in_force = std::nullopt;
    std::string metric;
    std::optional<ThresholdValue> taldo = std::nullopt;

    static constexpr std::string_view schemaName = "ThresholdEntry";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("by_source", &ThresholdEntry::by_source),
                          field("discipline", &ThresholdEntry::discipline),
                          field("in_force", &ThresholdEntry::in_force),
                          field("metric", &ThresholdEntry::metric), field("taldo", &ThresholdEntry::taldo)};
    }

    friend bool operator==(const ThresholdEntry &, const ThresholdEntry &) = default;
};

} // namespace taldo::api
