/*
 * Describes one finding by its kind and label, with an optional measured value and an optional
 * earlier mark to set beside it.
 */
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
    // Empty when there is no earlier mark; check it before reading the RecordMark.
    std::optional<RecordMark> previous = std::nullopt;
    std::string source;
    std::optional<std::string> unit = std::nullopt;
    // Independent of unit: the type allows a value without a unit and a unit without a value, so a
    // reader has to handle both.
    std::optional<double> value = std::nullopt;

    static constexpr std::string_view schemaName = "ActivityFinding";

    template <class Self = ActivityFinding>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("current", &Self::current), field("key", &Self::key),
                          field("kind", &Self::kind), field("label", &Self::label),
                          field("previous", &Self::previous),
                          field("source", &Self::source), field("unit", &Self::unit),
                          field("value", &Self::value)};
    }

    friend bool operator==(const ActivityFinding &, const ActivityFinding &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ActivityFinding);
