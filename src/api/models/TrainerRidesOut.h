/*
 * Wraps the ride list in a record of its own, so the list sits under the key "items".
 */
#pragma once

#include "api/models/TrainerRideOut.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The athlete's uploaded rides (GET "v1/trainer/rides").
struct TrainerRidesOut {
    // An empty list is a valid value and the starting state; nothing here sorts the rides or
    // removes duplicates.
    std::vector<TrainerRideOut> items;

    static constexpr std::string_view schemaName = "TrainerRidesOut";

    template <class Self = TrainerRidesOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("items", &Self::items)};
    }

    friend bool operator==(const TrainerRidesOut &, const TrainerRidesOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRidesOut);
