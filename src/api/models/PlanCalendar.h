/*
 * Gathers what a calendar view needs for one range into a single value: separate lists of days,
 * weeks, notes, planned entries and sessions, next to the bounds and the time zone text. The lists
 * are independent members, and nothing here links or sorts them. The record coder reaches the
 * nested records through the one field table.
 */
#pragma once

#include "api/models/CalendarDay.h"
#include "api/models/CalendarSession.h"
#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanNote.h"
#include "api/models/PlanTpDeletion.h"
#include "api/models/PlanWeek.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The training calendar of a range of days.
struct PlanCalendar {
    std::vector<CalendarDay> days;
    // Both bounds are plain text, and the type itself does not enforce that from comes before to.
    std::string from;
    std::vector<PlanNote> notes;
    std::vector<PlanCalendarPlanned> planned;
    std::string rule;
    std::vector<CalendarSession> sessions;
    std::string to;
    std::string today;
    // The only optional list, so unset can be told from present but empty; the other lists have
    // just the empty state.
    std::optional<std::vector<PlanTpDeletion>> tp_deletions = std::nullopt;
    std::string tz;
    std::vector<PlanWeek> weeks;

    static constexpr std::string_view schemaName = "PlanCalendar";

    template <class Self = PlanCalendar>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("days", &Self::days),
                          field("from", &Self::from),
                          field("notes", &Self::notes),
                          field("planned", &Self::planned),
                          field("rule", &Self::rule),
                          field("sessions", &Self::sessions),
                          field("to", &Self::to),
                          field("today", &Self::today),
                          field("tp_deletions", &Self::tp_deletions),
                          field("tz", &Self::tz),
                          field("weeks", &Self::weeks)};
    }

    friend bool operator==(const PlanCalendar &, const PlanCalendar &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanCalendar);
