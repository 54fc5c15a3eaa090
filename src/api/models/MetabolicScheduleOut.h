/*
 * Wraps the created sessions in an object with a single list, which is empty when there are none.
 */
#pragma once

#include "api/models/MetabolicPlannedOut.h"
#include "core/support/Record.h"

#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The planned visit sessions the platform created.
struct MetabolicScheduleOut {
    std::vector<MetabolicPlannedOut> items;

    static constexpr std::string_view schemaName = "MetabolicScheduleOut";

    template <class Self = MetabolicScheduleOut>
    static auto fields()
    {
        using core::json::field;
        // Still a tuple with one entry, so this record offers fields() in the same form as the
        // larger ones.
        return std::tuple{field("items", &Self::items)};
    }

    friend bool operator==(const MetabolicScheduleOut &, const MetabolicScheduleOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicScheduleOut);
