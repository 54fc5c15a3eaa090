/*
 * Collects the values known for one metric, and is the element type of ThresholdsOut::items, whose
 * lookup functions read it.
 */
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
    // A map holds one value per key and keeps its keys sorted, so insertion order does not affect
    // equality.
    std::map<std::string, ThresholdValue> by_source;
    std::string discipline;
    // When empty, thresholdInForce returns nothing for this entry, while firstThresholdInForce
    // moves on to a later one.
    std::optional<ThresholdValue> in_force = std::nullopt;
    std::string metric;
    std::optional<ThresholdValue> taldo = std::nullopt;

    static constexpr std::string_view schemaName = "ThresholdEntry";

    template <class Self = ThresholdEntry>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("by_source", &Self::by_source),
                          field("discipline", &Self::discipline),
                          field("in_force", &Self::in_force),
                          field("metric", &Self::metric), field("taldo", &Self::taldo)};
    }

    friend bool operator==(const ThresholdEntry &, const ThresholdEntry &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ThresholdEntry);
