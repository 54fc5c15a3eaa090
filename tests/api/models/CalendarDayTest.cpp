/*
 * Checks a calendar day with its training totals, and the zone totals and thresholds nested inside
 * them. Most cases change one key deep in the totals and decode from the day downwards, so they
 * also show that an inner error reaches the top. Counts must be whole and present, durations may
 * have a fraction, and an unknown key is dropped even at the deepest level.
 */
#include "api/models/CalendarDay.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// All nine keys are required, including the empty zones list; hr_zone_s is optional and therefore
// left out.
const Json totals = J(R"({"ascent_sessions":0,"distance_sessions":1,"duration_s":3600,"kj_sessions":1,
                          "long_sessions":0,"sessions":1,"tss_sessions":1,"zone_sessions":1,"zones":[]})");
const Json zone = J(R"({"kind":"power","seconds":[600,0],"sessions":1,
                        "thresholds":[{"effective_from":"2024-03-01","metric":"ftp","origin":"test","value":250}]})");

TEST(CalendarDay, DecodesAndEncodesByItsKeys)
{
    const Json day = J(R"({"day":"2024-03-05"})");
    // A duration of 3600.5 passes while 1.5 for kj_sessions does not. The unit case adds a key
    // that the threshold does not keep, so the expected output is the plain zone fixture. The path
    // /thresholds/0/unit reaches the first threshold, and the changed zone is then wrapped in a
    // list of one.
    checkCases<CalendarDay>({
        {"totals with only the nine required keys", with(day, "/total", totals), with(day, "/total", totals)},
        {"without zones", with(day, "/total", without(totals, "/zones")), std::nullopt},
        {"without total", day, std::nullopt},
        {"an empty hr_zone_s stays", with(day, "/total", with(totals, "/hr_zone_s", Json::array())),
         with(day, "/total", with(totals, "/hr_zone_s", Json::array()))},
        {"a fractional duration", with(day, "/total", with(totals, "/duration_s", 3600.5)),
         with(day, "/total", with(totals, "/duration_s", 3600.5))},
        {"a fractional count", with(day, "/total", with(totals, "/kj_sessions", 1.5)), std::nullopt},
        {"a fractional zone sessions",
         with(day, "/total", with(totals, "/zones", Json::array({with(zone, "/sessions", 0.5)}))),
         std::nullopt},
        {"a zone threshold without source, with a unit",
         with(day, "/total", with(totals, "/zones", Json::array({with(zone, "/thresholds/0/unit", "W")}))),
         with(day, "/total", with(totals, "/zones", Json::array({zone})))},
        {"a zone threshold without value",
         with(day, "/total", with(totals, "/zones", Json::array({without(zone, "/thresholds/0/value")}))),
         std::nullopt},
    });
}

TEST(CalendarDay, EveryCountOfTheTotalsIsRequired)
{
    // Zones, the ninth required key, has its own case in the test above.
    for (const char *key : {"ascent_sessions", "distance_sessions", "duration_s", "kj_sessions",
                            "long_sessions", "sessions", "tss_sessions", "zone_sessions"}) {
        // The trace puts the current key into a failure message, since the assertion is the same
        // on each pass of the loop.
        SCOPED_TRACE(key);
        EXPECT_THROW(decoded<TrainingTotals>(without(totals, std::string("/") + key)),
                     core::json::DecodeError);
    }
}

TEST(CalendarDay, ListsCompareInOrderAndPresence)
{
    // The fixture has [600,0] and the changed copy [600]: a trailing zero counts, so the lists are
    // not equal although their sums are.
    EXPECT_NE(decoded<ZoneTotals>(zone), decoded<ZoneTotals>(with(zone, "/seconds", J("[600]"))));
    // An empty hr_zone_s is present and the fixture has none, and the two must not compare equal.
    EXPECT_NE(decoded<TrainingTotals>(with(totals, "/hr_zone_s", Json::array())),
              decoded<TrainingTotals>(totals));
    // A different kind makes the two zones distinguishable, without which swapping them would
    // change nothing.
    const Json other = with(zone, "/kind", "hr");
    EXPECT_NE(decoded<TrainingTotals>(with(totals, "/zones", Json::array({zone, other}))),
              decoded<TrainingTotals>(with(totals, "/zones", Json::array({other, zone}))));
}

} // namespace
} // namespace taldo::api
