#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A threshold value that an estimate or a target refers to.
struct PlanThreshold {
    std::string discipline;
    std::string effective_from;
    std::string metric;
    std::string origin;
    std::optional<std::string> source = std::nullopt;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "PlanThreshold";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("discipline", &PlanThreshold::discipline),
                          field("effective_from", &PlanThreshold::effective_from),
                          field("metric", &PlanThreshold::metric),
                          field("origin", &PlanThreshold::origin),
                          field("source", &PlanThreshold::source),
                          field("unit", &PlanThreshold::unit),
                          field("value", &PlanThreshold::value)};
    }

    friend bool operator==(const PlanThreshold &, const PlanThreshold &) = default;
};

} // namespace taldo::api
