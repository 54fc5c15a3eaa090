/*
 * Describes one visit as a plain value with its timing, labels and a list of instructions, and
 * lists the members for the record coder.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One visit of the metabolic test battery.
struct MetabolicVisitOut {
    std::int64_t day_offset = 0;
    std::int64_t duration_s = 0;
    // The order of the entries counts in equality, and an empty list is the default.
    std::vector<std::string> how_to;
    std::string kind;
    std::string name;
    // A double beside the integer duration_s: assigning 90.5 keeps the fraction here, but would be
    // cut to 90 there.
    double total_s = 0;

    static constexpr std::string_view schemaName = "MetabolicVisitOut";

    template <class Self = MetabolicVisitOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day_offset", &Self::day_offset),
                          field("duration_s", &Self::duration_s),
                          field("how_to", &Self::how_to),
                          field("kind", &Self::kind),
                          field("name", &Self::name),
                          field("total_s", &Self::total_s)};
    }

    friend bool operator==(const MetabolicVisitOut &, const MetabolicVisitOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicVisitOut);
