/*
 * Checks the plan calendar and the planned entries and done sessions that belong to it. Small
 * constants each hold one sample record, and calendarWith puts such a sample into a calendar list,
 * so planned entries are tested through the calendar as well as on their own. The cases cover what
 * may be absent, null, empty or fractional, and the comparison tests show that order, presence and
 * embedded records count towards equality.
 */
#include "api/models/PlanCalendar.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json calendar = J(R"({"days":[],"from":"2024-03-04","notes":[],"planned":[],"rule":"iso","sessions":[],
                            "to":"2024-03-10","today":"2024-03-05","tz":"Europe/Madrid","weeks":[]})");
const Json week =
    J(R"({"done_duration_s":5400,"done_sessions":2,"planned_sessions":4,"start":"2024-03-04"})");
const Json calendarNote = J(R"({"date":"2024-03-05","editable":true,"id":"n1","source":"taldo","title":"Viaje",
                        "updated_at":"2024-03-01T10:00:00Z"})");
const Json deletion = J(R"({"date":"2024-03-05","error":"","id":"d1","kind":"planned","retry":false})");

// The calendar is constant, so this returns a changed copy whose named list holds just the given
// element. It also works for tp_deletions, which the base calendar lacks.
Json calendarWith(std::string_view list, const Json &element)
{
    // The view is turned into a string first, as + does not join a std::string and a
    // std::string_view before C++26.
    return with(calendar, std::string("/") + std::string(list), Json::array({element}));
}

TEST(PlanCalendar, DecodesAndEncodesByItsKeys)
{
    // For tp_deletions, null and absent both read as unset and are not written, while an empty
    // list is kept as []. A deletion's null name is dropped in the same way, but a week's null
    // start is refused, because start is required.
    checkCases<PlanCalendar>({
        {"every list empty", calendar, calendar},
        {"tp_deletions null", with(calendar, "/tp_deletions", nullptr), calendar},
        {"an empty tp_deletions stays", with(calendar, "/tp_deletions", Json::array()),
         with(calendar, "/tp_deletions", Json::array())},
        {"a week with only its four required keys", calendarWith("weeks", week), calendarWith("weeks", week)},
        {"a week without done_sessions", calendarWith("weeks", without(week, "/done_sessions")),
         std::nullopt},
        {"a week without planned_sessions", calendarWith("weeks", without(week, "/planned_sessions")),
         std::nullopt},
        {"a week whose start is null", calendarWith("weeks", with(week, "/start", nullptr)), std::nullopt},
        {"a note", calendarWith("notes", calendarNote), calendarWith("notes", calendarNote)},
        {"a note without editable", calendarWith("notes", without(calendarNote, "/editable")), std::nullopt},
        {"a deletion without retry", calendarWith("tp_deletions", without(deletion, "/retry")), std::nullopt},
        {"a deletion whose name is null", calendarWith("tp_deletions", with(deletion, "/name", nullptr)),
         calendarWith("tp_deletions", deletion)},
    });
}

TEST(PlanCalendar, EveryListButTheDeletionsIsRequired)
{
    // tp_deletions is left out of this loop since it may be absent. Any of these five missing must
    // throw and not pass as an empty list.
    for (const char *key : {"days", "notes", "planned", "sessions", "weeks"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(decoded<PlanCalendar>(without(calendar, std::string("/") + key)),
                     core::json::DecodeError);
    }
}

TEST(PlanCalendar, ComparesListsInOrderAndPresence)
{
    // An empty list and no list are different values.
    EXPECT_NE(decoded<PlanCalendar>(with(calendar, "/tp_deletions", Json::array())),
              decoded<PlanCalendar>(calendar));
    const Json next = with(week, "/start", "2024-03-11");
    // Swapping the weeks of 4 and 11 March must make the calendars unequal.
    EXPECT_NE(decoded<PlanCalendar>(with(calendar, "/weeks", Json::array({week, next}))),
              decoded<PlanCalendar>(with(calendar, "/weeks", Json::array({next, week}))));
}

// key and optional are ordinary boolean fields of the entry, not markers for the test.
const Json planned = J(R"({"compliance":{"status":"done"},"day":"2024-03-05","delivery":"none",
                           "discipline":"bike","editable":true,"id":"p1","key":true,"optional":false,
                           "source":"taldo","sport":"cycling","structured":true})");

TEST(PlanCalendarPlanned, DecodesAndEncodesByItsKeys)
{
    const Json metric = J(R"({"planned":60})");
    // These go through the calendar: compliance must be an object with at least a status, so both
    // null and {} refuse the whole calendar.
    checkCases<PlanCalendar>({
        {"an entry whose compliance holds only status", calendarWith("planned", planned),
         calendarWith("planned", planned)},
        {"an entry without compliance", calendarWith("planned", without(planned, "/compliance")),
         std::nullopt},
        {"compliance null", calendarWith("planned", with(planned, "/compliance", nullptr)), std::nullopt},
        {"compliance without status", calendarWith("planned", with(planned, "/compliance", Json::object())),
         std::nullopt},
    });
    // Here the entry is decoded directly. A metric needs planned, and pct is no substitute for it.
    // Status, source and plan_kind are kept as free text, so values such as skipped or reloj come
    // back unchanged instead of failing.
    checkCases<PlanCalendarPlanned>({
        {"a metric with only planned", with(planned, "/compliance/tss", metric),
         with(planned, "/compliance/tss", metric)},
        {"a metric without planned", with(planned, "/compliance/duration", J(R"({"pct":95})")), std::nullopt},
        {"recoverable false stays", with(planned, "/recoverable", false),
         with(planned, "/recoverable", false)},
        {"recoverable and fuel null", with(with(planned, "/recoverable", nullptr), "/fuel", nullptr),
         planned},
        {"texts the program does not know",
         with(with(with(planned, "/compliance/status", "skipped"), "/source", "reloj"), "/plan_kind",
              "race"),
         with(with(with(planned, "/compliance/status", "skipped"), "/source", "reloj"), "/plan_kind",
              "race")},
        {"a fractional exercises count", with(planned, "/exercises", 2.5), std::nullopt},
    });
}

TEST(PlanCalendarPlanned, ComparesEveryField)
{
    const Json metric = J(R"({"band":"good","planned":60,"pct":100})");
    EXPECT_NE(decoded<PlanCalendarPlanned>(with(planned, "/compliance/tss", metric)),
              decoded<PlanCalendarPlanned>(with(planned, "/compliance/tss", with(metric, "/band", "warn"))));
    // Zero seconds is a stated duration and differs from none.
    EXPECT_NE(decoded<PlanCalendarPlanned>(planned),
              decoded<PlanCalendarPlanned>(with(planned, "/duration_s", 0)));
}

TEST(PlanCalendarPlanned, KeyCounts)
{
    EXPECT_EQ(core::json::keys<PlanCalendarPlanned>().size(), 27u);
    // First and last key of the sorted order, so a key added at either end shows up here as well
    // as in the count.
    EXPECT_EQ(core::json::keys<PlanCalendarPlanned>().front(), "compliance");
    EXPECT_EQ(core::json::keys<PlanCalendarPlanned>().back(), "tp");
    EXPECT_EQ(core::json::keys<PlanCompliance>().size(), 7u);
    EXPECT_EQ(core::json::keys<PlanMetric>().size(), 4u);
}

// Zero and false are values here: findings, indoor and long are expected back as they stand.
const Json done = J(R"({"day":"2024-03-05","discipline":"bike","duration_s":3600,"findings":0,"id":"a1",
                        "indoor":false,"long":false,"source":"taldo","sport":"cycling",
                        "start_time":"2024-03-05T18:00:00Z"})");

TEST(CalendarSession, DecodesAndEncodesByItsKeys)
{
    const Json brick = J(R"({"bike_activity_id":"a0","gap_min":5})");
    checkCases<CalendarSession>({
        {"only the ten required keys, false written", done, done},
        {"brick, carbs and stimulus null",
         with(with(with(done, "/brick", nullptr), "/carbs", nullptr), "/stimulus", nullptr), done},
        {"a brick link", with(done, "/brick", brick), with(done, "/brick", brick)},
        {"a fractional findings", with(done, "/findings", 1.5), std::nullopt},
        {"a brick without gap", with(done, "/brick", without(brick, "/gap_min")), std::nullopt},
    });
    // A missing findings or indoor must throw and not pass as 0 or false.
    for (const char *key : {"start_time", "duration_s", "findings", "indoor", "long"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(decoded<CalendarSession>(without(done, std::string("/") + key)),
                     core::json::DecodeError);
    }
    // The trailing underscore avoids the C++ keyword long; the JSON key is plain long.
    EXPECT_EQ(decoded<CalendarSession>(done).long_, false);
}

TEST(CalendarSession, ComparesTheRecordsItEmbeds)
{
    const Json carbs = J(R"({"cap_g_h":90,"cap_source":"gut","demanded":"alta","model":"v2","reason":"r",
                             "sources":[],"text":"t","water_only":false})");
    const Json brick = J(R"({"bike_activity_id":"a0","gap_min":5})");
    // eaten_g is optional, so this sets a carbs record without it against one with 40.
    EXPECT_NE(decoded<CalendarSession>(with(done, "/carbs", carbs)),
              decoded<CalendarSession>(with(done, "/carbs", with(carbs, "/eaten_g", 40))));
    EXPECT_NE(decoded<CalendarSession>(with(done, "/brick", brick)),
              decoded<CalendarSession>(with(done, "/brick", with(brick, "/gap_min", 6))));
    EXPECT_NE(decoded<CalendarSession>(with(done, "/brick", brick)), decoded<CalendarSession>(done));
    EXPECT_EQ(core::json::keys<CalendarSession>().size(), 20u);
    EXPECT_EQ(core::json::keys<CalendarSession>().back(), "tss_method");
}

} // namespace
} // namespace taldo::api
