/*
 * Keeps one threshold value together with its metric, start and origin as plain data, and lists
 * the members in fields() for the record code. ZoneTotals holds these in a vector.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A threshold that the zone figures of a day refer to.
struct ZoneThresholdRef {
    std::string effective_from;
    std::string metric;
    std::string origin;
    // The one optional member here: without a value it equals only another without one.
    std::optional<std::string> source = std::nullopt;
    double value = 0;

    static constexpr std::string_view schemaName = "ZoneThresholdRef";

    template <class Self = ZoneThresholdRef>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("effective_from", &Self::effective_from),
            field("metric", &Self::metric), field("origin", &Self::origin),
            field("source", &Self::source), field("value", &Self::value)};
    }

    friend bool operator==(const ZoneThresholdRef &, const ZoneThresholdRef &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ZoneThresholdRef);
