/*
 * Pairs a day, kept as text, with a weight, and names both for the record coder.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One body weight entry.
struct MetabolicWeightOut {
    std::string day;
    double kg = 0;

    static constexpr std::string_view schemaName = "MetabolicWeightOut";

    template <class Self = MetabolicWeightOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day", &Self::day), field("kg", &Self::kg)};
    }

    // Both members must match exactly; a NaN weight makes an entry unequal even to itself.
    friend bool operator==(const MetabolicWeightOut &, const MetabolicWeightOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicWeightOut);
