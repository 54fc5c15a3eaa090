/*
 * Each builder fills in only what its arguments and a few defaults give, and a test then sets the
 * other fields it cares about. A calendar groups such records over a range of days, and a cache
 * entry adds the time it was fetched, which decides between overlapping calendars.
 */
#pragma once

// Small builders of calendar records for the plan's tests, and a time zone
// set for the length of a test.

#include "api/models/CalendarSession.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanWeek.h"
#include "core/support/Instant.h"
#include "store/CacheEntry.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace taldo::app::test {

// The defaults describe an open entry of source "taldo"; tests of other sources or states
// overwrite them.
inline api::PlanCalendarPlanned planned(std::string id, std::string day, std::optional<std::string> name = {})
{
    api::PlanCalendarPlanned p;
    p.id = std::move(id);
    p.day = std::move(day);
    p.name = std::move(name);
    p.source = "taldo";
    p.compliance.status = "planned";
    return p;
}

inline api::CalendarSession doneSession(std::string id, std::string day, std::optional<std::string> plannedId = {})
{
    api::CalendarSession s;
    s.id = std::move(id);
    s.day = std::move(day);
    s.planned_id = std::move(plannedId);
    s.duration_s = 3600;
    return s;
}

inline api::PlanWeek week(std::string start)
{
    api::PlanWeek w;
    w.start = std::move(start);
    return w;
}

inline api::PlanCalendar calendar(std::string from, std::string to, std::vector<api::PlanCalendarPlanned> planned = {},
                                  std::vector<api::CalendarSession> sessions = {}, std::vector<api::PlanWeek> weeks = {})
{
    api::PlanCalendar c;
    c.from = std::move(from);
    c.to = std::move(to);
    c.planned = std::move(planned);
    c.sessions = std::move(sessions);
    c.weeks = std::move(weeks);
    return c;
}

// Only the order of fetch times matters to a merge, so small numbers such as 100 and 200 will do.
inline store::CacheEntry<api::PlanCalendar> fetched(api::PlanCalendar c, double unixSeconds)
{
    return {std::move(c), core::Instant::fromUnixSeconds(unixSeconds)};
}

// The process's time zone, for the length of the object.
class LocalZone {
public:
    explicit LocalZone(const char *zone)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive the change.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        // An unset TZ differs from an empty one, so the variable is removed when there was none
        // before.
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the zone a second time, possibly in the middle of another test.
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    std::optional<std::string> m_old;
};

// An instant given as a UTC ISO text.
inline core::Instant at(std::string_view iso) { return *core::Instant::parseIso8601(iso); }

} // namespace taldo::app::test
