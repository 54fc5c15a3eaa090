/*
 * Names a quantity by key and gives three percentiles for it, and MetabolicProfileOut collects
 * these records in ranges.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One percentile range of a profile.
struct MetabolicRangeOut {
    std::string key;
    // The three percentiles are independent numbers that start at 0, and the type does not put
    // them in order.
    double p10 = 0;
    double p50 = 0;
    double p90 = 0;

    static constexpr std::string_view schemaName = "MetabolicRangeOut";

    template <class Self = MetabolicRangeOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("key", &Self::key), field("p10", &Self::p10),
                          field("p50", &Self::p50), field("p90", &Self::p90)};
    }

    friend bool operator==(const MetabolicRangeOut &, const MetabolicRangeOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicRangeOut);
