/*
 * Builds the texts, chips and colours of the week calendar from a PlanModel. columns() derives
 * seven dates from the week start and column() fills each with cards for planned sessions and for
 * rides tied to none, while summary() reads the week's totals. Compliance percentages get their
 * tone from complianceTone() in both the summary and the session chips. Nothing is stored, so
 * callers rebuild after the model changes.
 */
#include "app/screens/plan/CalendarWeek.h"

#include "app/support/SpokenDate.h"
#include "app/support/WholeNumber.h"
#include "core/plan/PlanHelpers.h"
#include "design/Format.h"
#include "sync/PullWorker.h"

namespace taldo::app {
namespace {

namespace plan = core::PlanHelpers;
using design::ChipTone;
using design::Format;

// The order of the checks decides the chip. A "done" or "partial" status comes first and shows a
// percentage, from TSS if there is one and otherwise from duration. A local done mark comes next,
// ahead of "missed", so a session just finished on this device doesn't read "No hecha". Any other
// status gives no chip.
std::optional<ChipText> statusChip(const PlanModel &model, const api::PlanCalendarPlanned &p)
{
    const auto &c = p.compliance;
    if (c.status == "done" || c.status == "partial") {
        std::optional<double> q;
        if (c.tss && c.tss->pct)
            q = c.tss->pct;
        else if (c.duration)
            q = c.duration->pct;
        return ChipText{"Hecha " + Format::pct(q, 0), CalendarWeek::complianceTone(q)};
    }
    if (model.isLocallyDone(p))
        return ChipText{"Hecha", ChipTone::good};
    if (c.status == "missed")
        return ChipText{"No hecha", ChipTone::bad};
    return std::nullopt;
}

} // namespace

std::string CalendarWeek::title(const PlanModel &p) { return "Semana del " + plan::shortDate(p.weekStart()); }

ChipTone CalendarWeek::complianceTone(std::optional<double> pct)
{
    // The switch has no default, so compilers that check enum switches can point out a new band;
    // none leaves it and ends up neutral.
    switch (plan::complianceBand(pct)) {
    case core::ComplianceBand::good: return ChipTone::good;
    case core::ComplianceBand::warn: return ChipTone::warn;
    case core::ComplianceBand::bad: return ChipTone::bad;
    case core::ComplianceBand::none: break;
    }
    return ChipTone::neutral;
}

std::optional<WeekSummary> CalendarWeek::summary(const PlanModel &p)
{
    // Totals are looked up by the week's start date, and a week without an entry has no summary
    // row.
    const auto found = p.weeks().find(p.weekStart());
    if (found == p.weeks().end())
        return std::nullopt;
    const api::PlanWeek &w = found->second;
    // TSS compliance is preferred, with duration as the fallback; if both are absent the chip is
    // neutral.
    const auto pct = w.tss_pct ? w.tss_pct : w.duration_pct;
    return WeekSummary{std::to_string(w.done_sessions) + "/" + std::to_string(w.planned_sessions) + " sesiones",
                       Format::clock(w.done_duration_s) + " de " + Format::clock(w.planned_duration_s),
                       {"Cumplimiento " + Format::pct(pct, 0), complianceTone(pct)}};
}

std::vector<DayColumn> CalendarWeek::columns(const PlanModel &p)
{
    std::vector<DayColumn> out;
    const auto first = plan::dayNumber(p.weekStart());
    if (!first)
        return out;
    // Counting in day numbers carries the week across month and year ends: from "2025-03-31" the
    // second column is "2025-04-01".
    for (std::int64_t i = 0; i < 7; ++i)
        out.push_back(column(p, plan::iso(*first + i)));
    return out;
}

DayColumn CalendarWeek::column(const PlanModel &p, const std::string &day)
{
    DayColumn c;
    c.day = day;
    c.date = plan::shortDate(day);
    c.isToday = day == p.today();
    if (const auto found = p.planned().find(day); found != p.planned().end())
        for (const auto &planned : found->second)
            c.planned.push_back(plannedCard(p, planned, day));
    bool anyDone = false;
    if (const auto found = p.done().find(day); found != p.done().end()) {
        // Counts every ride of the day, including those skipped below because they belong to a
        // planned session. A day with only such rides therefore gets neither a done card nor the
        // empty text.
        anyDone = !found->second.empty();
        for (const auto &session : found->second)
            if (!session.planned_id)
                c.done.push_back(doneCard(session));
    }
    if (c.planned.empty() && !anyDone)
        c.empty = p.isCovered(day) ? "Descanso" : "—";
    c.dateColor = c.isToday ? "pacifico" : "ink-200";
    c.border = c.isToday ? "pacifico" : "line-100";
    return c;
}

PlannedCard CalendarWeek::plannedCard(const PlanModel &model, const api::PlanCalendarPlanned &p,
                                      std::string_view day)
{
    PlannedCard card;
    card.id = p.id;
    // The session's own name comes first, then its headline, then a generic word.
    card.title = p.name ? *p.name : p.headline ? *p.headline : "Sesión";
    if (p.duration_s)
        card.detail = Format::clock(p.duration_s);
    if (p.target_tss)
        card.detail += (card.detail.empty() ? "" : " · ") + wholeNumber(*p.target_tss) + " TSS";
    // The key is made from the session id and the model's FTP, so the offline flag has to be
    // worked out again when either the cached programs or the FTP change.
    const bool offline = model.cachedPrograms().contains(sync::PullWorker::programKey(p.id, model.ftp()));
    card.chips = PlanChip::chips(p, offline);
    card.status = statusChip(model, p);
    card.selected = model.selectedId() == p.id;
    card.fill = card.selected ? "pacifico-soft" : "bg-200";
    card.spoken = card.title;
    // The day is optional; without it the spoken text goes straight from the title to the detail.
    if (!day.empty())
        card.spoken += ", " + SpokenDate::weekdayAndDay(day);
    if (!card.detail.empty())
        card.spoken += ", " + card.detail;
    for (const auto chip : card.chips)
        card.spoken += ", " + PlanChip::text(chip);
    if (card.status)
        card.spoken += ", " + card.status->text;
    return card;
}

DoneCard CalendarWeek::doneCard(const api::CalendarSession &s)
{
    std::string detail = Format::clock(s.duration_s);
    if (s.tss)
        detail += " · " + wholeNumber(*s.tss) + " TSS";
    // detail is moved because it is not needed after this.
    return {s.id, s.name.value_or("Actividad"), std::move(detail)};
}

} // namespace taldo::app
