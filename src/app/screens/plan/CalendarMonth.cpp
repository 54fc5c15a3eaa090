/*
 * Works out what each day of a month calendar shows and says, and applies a tap to the plan.
 * cells() walks the month's grid and has cell() combine the planned sessions, the finished ones
 * and the current week into plain values. Nothing is kept between calls, so the results hold only
 * until the PlanModel changes.
 */
#include "app/screens/plan/CalendarMonth.h"

#include "app/support/SpokenDate.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/Text.h"

namespace taldo::app {
namespace {

namespace plan = core::PlanHelpers;

// Reads the last two characters, so "2025-03-07" gives 7; text that is too short or doesn't end in
// two digits gives 0.
std::int64_t dayOfMonth(std::string_view day)
{
    if (day.size() < 2)
        return 0;
    const std::string_view tail = day.substr(day.size() - 2);
    if (tail[0] < '0' || tail[0] > '9' || tail[1] < '0' || tail[1] > '9')
        return 0;
    return (tail[0] - '0') * 10 + (tail[1] - '0');
}

} // namespace

std::string CalendarMonth::title(const PlanModel &p) { return plan::monthTitle(p.month()); }

std::string CalendarMonth::weekEnd(std::string_view weekStart)
{
    const auto n = plan::dayNumber(weekStart);
    return n ? plan::iso(*n + 6) : std::string(weekStart);
}

std::vector<MonthCell> CalendarMonth::cells(const PlanModel &p)
{
    std::vector<MonthCell> out;
    for (const auto &day : plan::monthGrid(p.month()))
        out.push_back(cell(p, day));
    return out;
}

MonthCell CalendarMonth::cell(const PlanModel &p, const std::string &day)
{
    // Shared empty lists give the references below something to bind to on a day without entries.
    static const std::vector<api::PlanCalendarPlanned> noPlanned;
    static const std::vector<api::CalendarSession> noDone;
    const auto plannedAt = p.planned().find(day);
    const auto &planned = plannedAt == p.planned().end() ? noPlanned : plannedAt->second;
    const auto doneAt = p.done().find(day);
    const auto &done = doneAt == p.done().end() ? noDone : doneAt->second;

    MonthCell c;
    c.day = day;
    c.number = dayOfMonth(day);
    c.isToday = day == p.today();
    // Compares the "yyyy-MM" prefixes, which tells the month's own days from the neighbours that
    // fill the grid.
    c.inMonth = core::text::prefixCodePoints(day, 7) == core::text::prefixCodePoints(p.month(), 7);
    // Plain string comparison works because ISO dates sort in calendar order.
    c.inWeek = day >= p.weekStart() && day <= weekEnd(p.weekStart());
    for (std::size_t i = 0; i < planned.size() && i < 2; ++i)
        c.bars.push_back({planned[i].id, planned[i].name.value_or("Sesión"),
                          planned[i].protocol_id ? "pacifico-soft" : "bg-200"});
    // Five planned sessions give two bars and "+3".
    if (planned.size() > 2)
        c.more = "+" + std::to_string(planned.size() - 2);
    c.doneMark = !done.empty();
    // A planned session marked done locally also sets the mark, even when the day has no finished
    // session in the plan.
    for (const auto &session : planned)
        c.doneMark = c.doneMark || p.isLocallyDone(session);
    c.numberColor = c.isToday ? "pacifico" : c.inMonth ? "ink-100" : "ink-200";
    c.background = c.inWeek ? "bg-200" : "bg-100";
    c.opacity = c.inMonth ? 1 : 0.55;
    c.spoken = (c.isToday ? "hoy, " : "") + SpokenDate::withMonth(day);
    for (const auto &bar : c.bars)
        c.spoken += ", " + bar.title;
    if (planned.size() > 2)
        c.spoken += ", " + std::to_string(planned.size() - 2) + " más";
    if (c.doneMark)
        c.spoken += ", actividad hecha";
    return c;
}

void CalendarMonth::tap(PlanModel &p, std::string_view day)
{
    // A day that doesn't parse leaves the week as it was.
    if (auto monday = plan::weekStart(day))
        p.setWeekStart(std::move(*monday));
    const auto planned = p.planned().find(std::string(day));
    // On a day without planned sessions no selection is set here.
    if (planned != p.planned().end() && !planned->second.empty())
        p.setSelectedId(planned->second.front().id);
}

} // namespace taldo::app
