/*
 * Carries an activity id and a gap as one record, tied to their JSON keys in fields().
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// Pairs an activity with the bike activity of its brick.
struct BrickOut {
    std::string bike_activity_id;
    // The initializer keeps a default-built record from holding an indeterminate integer. The
    // member alone cannot tell a gap of 0 from one that was not set.
    std::int64_t gap_min = 0;

    static constexpr std::string_view schemaName = "BrickOut";

    template <class Self = BrickOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("bike_activity_id", &Self::bike_activity_id),
                          field("gap_min", &Self::gap_min)};
    }

    friend bool operator==(const BrickOut &, const BrickOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::BrickOut);
