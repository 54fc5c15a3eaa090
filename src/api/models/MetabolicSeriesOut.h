/*
 * Holds one labelled list of points as a plain value, and describes it to the record coder through
 * a tuple that pairs each name with a member pointer.
 */
#pragma once

#include "api/models/MetabolicPointOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One series of values.
struct MetabolicSeriesOut {
    std::int64_t decimals = 0;
    std::string key;
    std::string label;
    // The series owns its points, so copying it copies the list, and equality depends on their
    // order.
    std::vector<MetabolicPointOut> points;
    std::string unit;

    static constexpr std::string_view schemaName = "MetabolicSeriesOut";

    // The defaulted Self makes the body dependent, so it is instantiated only when fields() is
    // used.
    template <class Self = MetabolicSeriesOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("decimals", &Self::decimals),
                          field("key", &Self::key), field("label", &Self::label),
                          field("points", &Self::points),
                          field("unit", &Self::unit)};
    }

    friend bool operator==(const MetabolicSeriesOut &, const MetabolicSeriesOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicSeriesOut);
