/*
 * Identifies a planned session by id and name and gives its date and duration;
 * MetabolicScheduleOut returns a list of them.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One planned visit session.
struct MetabolicPlannedOut {
    // Kept as text, so this record neither parses nor checks the date, and equality compares the
    // characters.
    std::string date;
    std::int64_t duration_s = 0;
    std::string id;
    std::string name;

    static constexpr std::string_view schemaName = "MetabolicPlannedOut";

    template <class Self = MetabolicPlannedOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date),
                          field("duration_s", &Self::duration_s),
                          field("id", &Self::id), field("name", &Self::name)};
    }

    friend bool operator==(const MetabolicPlannedOut &, const MetabolicPlannedOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicPlannedOut);
