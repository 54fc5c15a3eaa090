/*
 * Holds what the plan screen shows and folds the cached calendars into one picture of it. Merging
 * is a pure step: it lays the calendars over each other by id, regroups them by day and returns a
 * value that the setters store later. The setters, except the one for the covered ranges, go
 * through one helper that signals only a real change. Paging computes a new week or month, stores
 * it through those same setters, and then aligns the other one, so views learn of both by signal.
 */
#include "app/models/PlanModel.h"

#include "app/support/LocalDate.h"
#include "core/plan/PlanHelpers.h"

#include <algorithm>

namespace taldo::app {
namespace {

namespace plan = core::PlanHelpers;

// The field is written before the signal goes out, so a slot that reads the model back sees the
// new value. A slot that sets the same value again stops at the comparison instead of looping.
template <class T, class Signal>
void assign(PlanModel *model, T &field, T value, Signal signal)
{
    if (field == value)
        return;
    field = std::move(value);
    emit(model->*signal)();
}

// Compares as text with both ends included, which matches calendar order only while days are
// written as zero-padded year-month-day. In a range from 2024-03-01 to 2024-03-31, the day
// 2024-03-31 is inside and 2024-04-01 is not.
bool within(std::string_view day, const PlanModel::Range &range) { return range.from <= day && day <= range.to; }

// Drops the entries whose day the range covers, then puts the calendar's own.
template <class Entry>
void layOver(std::map<std::string, Entry> &byId, const PlanModel::Range &range, const std::vector<Entry> &entries)
{
    // Clearing the range first is what makes a deleted session vanish: the newer calendar no
    // longer lists it, so nothing else would remove the older copy.
    std::erase_if(byId, [&](const auto &pair) { return within(pair.second.day, range); });
    // Keyed by id, so a session moved here from a day outside the range replaces its old entry
    // instead of showing twice.
    for (const auto &entry : entries)
        byId.insert_or_assign(entry.id, entry);
}

// Walks the map in id order, so each day's list comes out sorted by id. Done sessions keep that
// order.
template <class Entry>
std::map<std::string, std::vector<Entry>> byDay(std::map<std::string, Entry> byId)
{
    std::map<std::string, std::vector<Entry>> out;
    for (auto &[id, entry] : byId)
        out[entry.day].push_back(std::move(entry));
    return out;
}

} // namespace

PlanModel::Merged PlanModel::merge(const std::vector<store::CacheEntry<api::PlanCalendar>> &calendars)
{
    std::map<std::string, api::PlanCalendarPlanned> planned;
    std::map<std::string, api::CalendarSession> done;
    Merged out;
    for (const auto &[calendar, fetchedAt] : calendars) {
        const Range range{calendar.from, calendar.to};
        out.covered.push_back(range);
        layOver(planned, range, calendar.planned);
        layOver(done, range, calendar.sessions);
        // Weeks are not cleared by range; a later calendar only replaces a week with the same
        // start.
        for (const auto &week : calendar.weeks)
            out.weeks.insert_or_assign(week.start, week);
    }
    out.planned = byDay(std::move(planned));
    // Key sessions go first, then names in order; a missing name counts as empty and so leads its
    // group. Equal names keep the id order from byDay.
    for (auto &[day, list] : out.planned)
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            if (a.key != b.key)
                return a.key;
            return a.name.value_or("") < b.name.value_or("");
        });
    out.done = byDay(std::move(done));
    if (!calendars.empty())
        out.fetchedAt = calendars.back().fetchedAt;
    return out;
}

// The month and week are derived from m_today, so it must stay declared before them: members
// initialise in declaration order. A day the helpers cannot read stands in for both.
PlanModel::PlanModel(core::Instant now, QObject *parent)
    : QObject(parent), m_today(LocalDate::isoDay(now)), m_month(plan::monthStart(m_today).value_or(m_today)),
      m_weekStart(plan::weekStart(m_today).value_or(m_today))
{
}

void PlanModel::setTab(Tab tab) { assign(this, m_tab, tab, &PlanModel::tabChanged); }
void PlanModel::setToday(std::string today) { assign(this, m_today, std::move(today), &PlanModel::todayChanged); }
void PlanModel::setMonth(std::string month) { assign(this, m_month, std::move(month), &PlanModel::monthChanged); }
void PlanModel::setWeekStart(std::string weekStart)
{
    assign(this, m_weekStart, std::move(weekStart), &PlanModel::weekStartChanged);
}
void PlanModel::setSelectedId(std::optional<std::string> id)
{
    assign(this, m_selectedId, std::move(id), &PlanModel::selectedIdChanged);
}
void PlanModel::setPlanned(PlannedByDay planned)
{
    assign(this, m_planned, std::move(planned), &PlanModel::plannedChanged);
}
void PlanModel::setDone(DoneByDay done) { assign(this, m_done, std::move(done), &PlanModel::doneChanged); }
void PlanModel::setWeeks(WeeksByStart weeks) { assign(this, m_weeks, std::move(weeks), &PlanModel::weeksChanged); }
void PlanModel::setCovered(std::vector<Range> covered)
{
    m_covered = std::move(covered);
    emit coveredChanged();
}
void PlanModel::setCachedPrograms(std::set<std::string> keys)
{
    assign(this, m_cachedPrograms, std::move(keys), &PlanModel::cachedProgramsChanged);
}
void PlanModel::setLocalDone(std::set<std::string> ids)
{
    assign(this, m_localDone, std::move(ids), &PlanModel::localDoneChanged);
}
void PlanModel::setFtp(std::optional<double> ftp) { assign(this, m_ftp, ftp, &PlanModel::ftpChanged); }
void PlanModel::setFetchedAt(std::optional<core::Instant> at)
{
    assign(this, m_fetchedAt, at, &PlanModel::fetchedAtChanged);
}
void PlanModel::setIsLoading(bool loading) { assign(this, m_isLoading, loading, &PlanModel::isLoadingChanged); }
void PlanModel::setProblem(std::optional<std::string> problem)
{
    assign(this, m_problem, std::move(problem), &PlanModel::problemChanged);
}

bool PlanModel::isCovered(std::string_view day) const
{
    return std::any_of(m_covered.begin(), m_covered.end(), [&](const Range &r) { return within(day, r); });
}

// The pointer leads into m_planned, so it must not be kept past the next setPlanned.
const api::PlanCalendarPlanned *PlanModel::selected() const
{
    if (!m_selectedId)
        return nullptr;
    for (const auto &[day, list] : m_planned)
        for (const auto &p : list)
            if (p.id == *m_selectedId)
                return &p;
    return nullptr;
}

bool PlanModel::isLocallyDone(const api::PlanCalendarPlanned &p) const
{
    const auto &status = p.compliance.status;
    return m_localDone.contains(p.id) && status != "done" && status != "partial" && status != "exceeded";
}

void PlanModel::moveWeek(qint64 weeks)
{
    std::int64_t days = 0;
    // A count whose days overflow 64 bits leaves both week and month untouched.
    if (__builtin_mul_overflow(weeks, std::int64_t{7}, &days))
        return;
    if (auto moved = plan::addDays(m_weekStart, days))
        setWeekStart(std::move(*moved));
    // Reads the week start after the move: the week of 2024-04-29 brings April, although five of
    // its days are in May.
    if (auto month = plan::monthStart(m_weekStart))
        setMonth(std::move(*month));
}

void PlanModel::moveMonth(qint64 months)
{
    if (auto moved = plan::addMonths(m_month, months))
        setMonth(std::move(*moved));
    // The week may begin in the month before: June 2024 starts on a Saturday, so its week starts
    // on 2024-05-27.
    if (auto monday = plan::weekStart(m_month))
        setWeekStart(std::move(*monday));
}

void PlanModel::goToday()
{
    if (auto month = plan::monthStart(m_today))
        setMonth(std::move(*month));
    if (auto monday = plan::weekStart(m_today))
        setWeekStart(std::move(*monday));
}

QString PlanModel::selectedIdText() const
{
    return m_selectedId ? QString::fromStdString(*m_selectedId) : QString();
}

void PlanModel::setSelectedIdText(const QString &id)
{
    // Empty text means no selection, mirroring what selectedIdText returns for none.
    setSelectedId(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

QString PlanModel::problemText() const { return m_problem ? QString::fromStdString(*m_problem) : QString(); }

} // namespace taldo::app
