#pragma once

#include "api/models/ThresholdActivityRef.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One threshold version created by a registration.
struct ThresholdVersionOut {
    std::optional<std::string> accepted_at = std::nullopt;
    std::optional<ThresholdActivityRef> activity = std::nullopt;
    std::string discipline;
    std::string effective_from;
    std::string id;
    std::string metric;
    std::optional<std::string> note = std::nullopt;
    std::string origin;
    std::optional<std::string> source = std::nullopt;
    std::string unit;
    double value = 0;
    bool withdrawable = false;

    static constexpr std::string_view schemaName = "ThresholdVersionOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("accepted_at", &ThresholdVersionOut::accepted_at),
                          field("activity", &ThresholdVersionOut::activity),
                          field("discipline", &ThresholdVersionOut::discipline),
                          field("effective_from", &ThresholdVersionOut::effective_from),
                          field("id", &ThresholdVersionOut::id),
                          field("metric", &ThresholdVersionOut::metric),
                          field("note", &ThresholdVersionOut::note),
                          field("origin", &ThresholdVersionOut::origin),
                          field("source", &ThresholdVersionOut::source),
                          field("unit", &ThresholdVersionOut::unit),
                          field("value", &ThresholdVersionOut::value),
                          field("withdrawable", &ThresholdVersionOut::withdrawable)};
    }

    friend bool operator==(const ThresholdVersionOut &, const ThresholdVersionOut &) = default;
};

} // namespace taldo::api
