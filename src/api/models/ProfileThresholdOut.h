/*
 * Holds a threshold value with its metric, unit and origin; ProfilePerKgOut and
 * ProfileZoneTableOut each embed it as an optional.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A threshold value with its metric and provenance.
struct ProfileThresholdOut {
    std::string effective_from;
    std::string metric;
    std::string origin;
    // May be absent, while origin is a plain string and so has no absent state.
    std::optional<std::string> source = std::nullopt;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "ProfileThresholdOut";

    // Not a template, unlike fields() in the neighbouring records: the member pointers name the
    // type directly, and the body is compiled wherever this header is included.
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("effective_from", &ProfileThresholdOut::effective_from),
                          field("metric", &ProfileThresholdOut::metric),
                          field("origin", &ProfileThresholdOut::origin),
                          field("source", &ProfileThresholdOut::source),
                          field("unit", &ProfileThresholdOut::unit),
                          field("value", &ProfileThresholdOut::value)};
    }

    friend bool operator==(const ProfileThresholdOut &, const ProfileThresholdOut &) = default;
};

} // namespace taldo::api
