/*
 * Wraps the per-duration items together with the period they cover, so a reader goes from here to
 * an item and from there to its rides.
 */
#pragma once

#include "api/models/MetabolicCandidatesItem.h"
#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// For each test duration, the rides that could serve as its trial.
struct MetabolicCandidatesOut {
    std::int64_t days = 0;
    // A list and not a map, so nothing in the type keeps durations unique or sorted; a lookup has
    // to compare duration_s item by item.
    std::vector<MetabolicCandidatesItem> items;
    std::string since;

    static constexpr std::string_view schemaName = "MetabolicCandidatesOut";

    template <class Self = MetabolicCandidatesOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("days", &Self::days),
                          field("items", &Self::items),
                          field("since", &Self::since)};
    }

    friend bool operator==(const MetabolicCandidatesOut &, const MetabolicCandidatesOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicCandidatesOut);
