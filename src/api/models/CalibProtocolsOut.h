/*
 * Wraps a list of protocols in an object with the single key "items".
 */
#pragma once

#include "api/models/CalibProtocolOut.h"
#include "core/support/Record.h"

#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The threshold-test catalogue.
struct CalibProtocolsOut {
    // Order counts in comparison: two catalogues with the same protocols in a different sequence
    // are unequal. No id is checked for duplicates.
    std::vector<CalibProtocolOut> items;

    static constexpr std::string_view schemaName = "CalibProtocolsOut";

    template <class Self = CalibProtocolsOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("items", &Self::items)};
    }

    friend bool operator==(const CalibProtocolsOut &, const CalibProtocolsOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibProtocolsOut);
