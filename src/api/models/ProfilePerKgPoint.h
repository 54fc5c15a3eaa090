/*
 * Ties a day to a number; ProfilePerKgOut strings these points together as its history.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One dated value of a per-kilogram entry.
struct ProfilePerKgPoint {
    std::string day;
    double value = 0;

    static constexpr std::string_view schemaName = "ProfilePerKgPoint";

    template <class Self = ProfilePerKgPoint>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day", &Self::day), field("value", &Self::value)};
    }

    // Compares the doubles exactly, so 3.1 and 3.1000001 make different points, and a NaN value is
    // unequal even to itself.
    friend bool operator==(const ProfilePerKgPoint &, const ProfilePerKgPoint &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfilePerKgPoint);
