/*
 * Groups a day string with a nested totals record under two JSON keys.
 */
#pragma once

#include "api/models/TrainingTotals.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One day of the calendar with its totals.
struct CalendarDay {
    std::string day;
    // Held by value, so the full definition of TrainingTotals must be included before this struct;
    // a forward declaration would not compile.
    TrainingTotals total;

    static constexpr std::string_view schemaName = "CalendarDay";

    template <class Self = CalendarDay>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("day", &Self::day), field("total", &Self::total)};
    }

    friend bool operator==(const CalendarDay &, const CalendarDay &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalendarDay);
