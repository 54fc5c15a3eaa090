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
    std::optional<std::string> source = std::nullopt;
    double value = 0;

    static constexpr std::string_view schemaName = "ZoneThresholdRef";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{
            field("effective_from", &ZoneThresholdRef::effective_from),
            field("metric", &ZoneThresholdRef::metric), field("origin", &ZoneThresholdRef::origin),
            field("source", &ZoneThresholdRef::source), field("value", &ZoneThresholdRef::value)};
    }

    friend bool operator==(const ZoneThresholdRef &, const ZoneThresholdRef &) = default;
};

} // namespace taldo::api
