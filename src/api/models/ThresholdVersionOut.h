/*
 * Describes a single threshold version in one flat record, naming its own discipline and metric
 * instead of sitting inside a ThresholdEntry. It repeats the value, unit, origin, source and start
 * members of ThresholdValue, but refers to the activity by a nested record instead of an id.
 */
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
    // Held by value; when empty, there is no reference at all, which differs from a reference
    // whose texts are empty.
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
    // False until set, so a version built without it does not count as withdrawable.
    bool withdrawable = false;

    static constexpr std::string_view schemaName = "ThresholdVersionOut";

    // Adding a member above changes operator== by itself, but the member gets no key until it is
    // listed here.
    template <class Self = ThresholdVersionOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("accepted_at", &Self::accepted_at),
                          field("activity", &Self::activity),
                          field("discipline", &Self::discipline),
                          field("effective_from", &Self::effective_from),
                          field("id", &Self::id),
                          field("metric", &Self::metric),
                          field("note", &Self::note),
                          field("origin", &Self::origin),
                          field("source", &Self::source),
                          field("unit", &Self::unit),
                          field("value", &Self::value),
                          field("withdrawable", &Self::withdrawable)};
    }

    friend bool operator==(const ThresholdVersionOut &, const ThresholdVersionOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ThresholdVersionOut);
