/*
 * Holds one per-kilogram figure: a single value, its dated points and an optional threshold.
 * ProfileWeightOut keeps a list of these in per_kg.
 */
#pragma once

#include "api/models/ProfilePerKgPoint.h"
#include "api/models/ProfileThresholdOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One value given per kilogram of body weight, with its history.
struct ProfilePerKgOut {
    std::string key;
    std::string label;
    // Order matters to equality: the same points in another order make the records unequal.
    // Nothing here sorts them.
    std::vector<ProfilePerKgPoint> points;
    std::optional<ProfileThresholdOut> threshold = std::nullopt;
    std::string unit;
    // Independent of points: the value may be empty while points has entries, and the reverse.
    std::optional<double> value = std::nullopt;
    std::optional<std::string> weight_day = std::nullopt;

    static constexpr std::string_view schemaName = "ProfilePerKgOut";

    template <class Self = ProfilePerKgOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("key", &Self::key),
                          field("label", &Self::label),
                          field("points", &Self::points),
                          field("threshold", &Self::threshold),
                          field("unit", &Self::unit),
                          field("value", &Self::value),
                          field("weight_day", &Self::weight_day)};
    }

    friend bool operator==(const ProfilePerKgOut &, const ProfilePerKgOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfilePerKgOut);
