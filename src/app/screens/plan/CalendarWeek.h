#pragma once

#include "app/models/PlanChip.h"
#include "app/models/PlanModel.h"
#include "app/support/ChipText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The totals row of a week: "3/5 sesiones", "2:10:00 de 4:00:00" and the
// compliance chip.
struct WeekSummary {
    std::string sessions;
    std::string time;
    ChipText compliance;
    friend bool operator==(const WeekSummary &, const WeekSummary &) = default;
};

// A planned session's card in a day column.
struct PlannedCard {
    std::string id;
    std::string title;
    std::string detail;               // "1:00:00 · 73 TSS", possibly empty
    std::vector<PlanChip::Value> chips;
    std::optional<ChipText> status;   // "Hecha 98 %", "Hecha", "No hecha"
    bool selected = false;
    std::string fill;                 // pacifico-soft when selected, else bg-200
    // What the screen reader says of the card: what it shows, with its day
    // ("Umbral 2x20, martes 29, 1:00:00 · 85 TSS, Hecha 96 %").
    std::string spoken;
    friend bool operator==(const PlannedCard &, const PlannedCard &) = default;
};

// A ride that fulfils no planned session.
struct DoneCard {
    std::string id;
    std::string title;
    std::string detail;
    friend bool operator==(const DoneCard &, const DoneCard &) = default;
};

struct DayColumn {
    std::string day;
    std::string date;                 // the short date, "lun 3 mar"
    bool isToday = false;
    std::vector<PlannedCard> planned;
    std::vector<DoneCard> done;
    std::optional<std::string> empty; // "Descanso" where covered, else "—"
    std::string dateColor;            // pacifico today, else ink-200
    std::string border;               // pacifico today, else line-100
    friend bool operator==(const DayColumn &, const DayColumn &) = default;
};

// The week calendar of the plan: seven day columns under a title and, when
// the calendar has totals for the week, a summary row.
class CalendarWeek {
public:
    CalendarWeek() = delete;

    static std::string title(const PlanModel &plan);
    static std::optional<WeekSummary> summary(const PlanModel &plan);
    // Seven columns, Monday first; none when the week start does not read.
    static std::vector<DayColumn> columns(const PlanModel &plan);
    static DayColumn column(const PlanModel &plan, const std::string &day);
    static PlannedCard plannedCard(const PlanModel &plan, const api::PlanCalendarPlanned &planned,
                                   std::string_view day = {});
    static DoneCard doneCard(const api::CalendarSession &session);

    // The tone of a compliance percentage's band; neutral without a value.
    static design::ChipTone complianceTone(std::optional<double> pct);
};

} // namespace taldo::app
