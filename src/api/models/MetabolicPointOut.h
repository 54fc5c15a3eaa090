/*
 * Places a single value on a day and keeps the method and profile id it belongs to beside it.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One point of a series.
struct MetabolicPointOut {
    std::string day;
    std::string method;
    // A plain string, while MetabolicProfileOut::id is optional; comparing the two directly gives
    // false for a profile without an id.
    std::string profile_id;
    double value = 0;

    static constexpr std::string_view schemaName = "MetabolicPointOut";

    template <class Self = MetabolicPointOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day", &Self::day), field("method", &Self::method),
                          field("profile_id", &Self::profile_id),
                          field("value", &Self::value)};
    }

    friend bool operator==(const MetabolicPointOut &, const MetabolicPointOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicPointOut);
