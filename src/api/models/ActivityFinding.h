#pragma once

#include "api/models/RecordMark.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One notable result of the analysis of an activity.
struct ActivityFinding {
    bool current = false;
    std::optional<std::string> key = std::nullopt;
    std::string kind;
    std::string label;
    std::optional<RecordMark> previous = std::nullopt;
    std::string source;
    std::optional<std::string> unit = std::nullopt;
    std::optional<double> value = std::nullopt;

    static constexpr std::string_view schemaName = "ActivityFinding";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("current", &ActivityFinding::current), field("key", &ActivityFinding::key),
                          field("kind", &ActivityFinding::kind), field("label", &ActivityFinding::label),
                          field("previous", &ActivityFinding::previous),
                          field("source", &ActivityFinding::source), field("unit", &ActivityFinding::unit),
                          field("value", &ActivityFinding::value)};
    }

    friend bool operator==(const ActivityFinding &, const ActivityFinding &) = default;
};

} // namespace taldo::api
