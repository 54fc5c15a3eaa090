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
    std::string from;
    std::vector<PlanNote> notes;
    std::vector<PlanCalendarPlanned> planned;
    std::string rule;
    std::vector<CalendarSession> sessions;
    std::string to;
    std::string today;
    std::optional<std::vector<PlanTpDeletion>> tp_deletions = std::nullopt;
    std::string tz;
    std::vector<PlanWeek> weeks;

    static constexpr std::string_view schemaName = "PlanCalendar";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("days", &PlanCalendar::days),
                          field("from", &PlanCalendar::from),
                          field("notes", &PlanCalendar::notes),
                          field("planned", &PlanCalendar::planned),
                          field("rule", &PlanCalendar::rule),
                          field("sessions", &PlanCalendar::sessions),
                          field("to", &PlanCalendar::to),
                          field("today", &PlanCalendar::today),
                          field("tp_deletions", &PlanCalendar::tp_deletions),
                          field("tz", &PlanCalendar::tz),
                          field("weeks", &PlanCalendar::weeks)};
    }

    friend bool operator==(const PlanCalendar &, const PlanCalendar &) = default;
};

} // namespace taldo::api
