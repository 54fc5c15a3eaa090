#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One value of a threshold with its provenance.
struct ThresholdValue {
    std::optional<std::string> activity_id = std::nullopt;
    std::string effective_from;
    std::string origin;
    std::optional<std::string> source = std::nullopt;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "ThresholdValue";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("activity_id", &ThresholdValue::activity_id),
                          field("effective_from", &ThresholdValue::effective_from),
                          field("origin", &ThresholdValue::origin),
                          field("source", &ThresholdValue::source),
                          field("unit", &ThresholdValue::unit),
                          field("value", &ThresholdValue::value)};
    }

    friend bool operator==(const ThresholdValue &, const ThresholdValue &) = default;
};

} // namespace taldo::api
