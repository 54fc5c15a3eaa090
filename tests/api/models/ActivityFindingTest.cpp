/*
 * Checks findings, weather and carried loads, first as records of their own and then inside an
 * activity. The fixtures build on each other: a reference or a declaration goes into a mark, the
 * mark goes into a finding as its previous value, and the finding goes into an activity's list.
 * Cases break one key at some depth and expect the outermost decode to fail, so a bad inner part
 * is not quietly dropped.
 */
#include "api/models/ActivityFinding.h"

#include "RecordCases.h"
#include "api/models/ActivityDetail.h"
#include "api/models/CarriedTss.h"
#include "api/models/WeatherOut.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Previous, key, unit and value are left out on purpose, which makes this the expected output when
// those four arrive as null.
const Json finding = J(R"({"current":true,"kind":"pr","label":"20 min","source":"power"})");
const Json mark = J(R"({"date":"2023-05-01","origin":"activity","unit":"W","value":300})");
const Json ref = J(R"({"id":"a0","leg":1,"method":"best","source":"fit","sport":"ride","start_time":"t"})");
const Json declared = J(R"({"created_at":"c","id":"d1"})");
const Json weather =
    J(R"({"precip_mm":0,"source":"model","tags":[],"temp_c":21.5,"temp_max_c":24,"temp_min_c":18})");
const Json carried = J(R"({"activity_id":"a0","source":"brick","tss":40})");

TEST(ActivityFinding, CodingCases)
{
    // The calls read from the inside out: previous is set first, then key, then value, each on a
    // copy of the result before it.
    const Json full = with(with(with(finding, "/previous", mark), "/key", "p20"), "/value", 42);
    // The start_time case fails three levels down, at previous, then activity, then the missing
    // key, although previous and activity are both optional. Being optional covers a part that is
    // absent or null, not one that is present and incomplete. The leg must be whole, so 1.5 is
    // refused.
    checkCases<ActivityFinding>({
        {"no previous", finding, finding},
        {"null previous, key, unit and value",
         with(with(with(with(finding, "/previous", nullptr), "/key", nullptr), "/unit", nullptr), "/value",
              nullptr),
         finding},
        {"a whole value and a complete previous mark", full, full},
        {"without label", without(finding, "/label"), std::nullopt},
        {"without current", without(finding, "/current"), std::nullopt},
        {"a previous mark without origin", with(finding, "/previous", without(mark, "/origin")),
         std::nullopt},
        {"a mark with both references",
         with(finding, "/previous", with(with(mark, "/activity", ref), "/declared", declared)),
         with(finding, "/previous", with(with(mark, "/activity", ref), "/declared", declared))},
        {"a reference without start_time",
         with(finding, "/previous", with(mark, "/activity", without(ref, "/start_time"))), std::nullopt},
        {"a fractional leg", with(finding, "/previous", with(mark, "/activity", with(ref, "/leg", 1.5))),
         std::nullopt},
        {"a declaration without id",
         with(finding, "/previous", with(mark, "/declared", without(declared, "/id"))), std::nullopt},
    });
}

TEST(ActivityFinding, EqualityReachesIntoTheReferences)
{
    const auto a = decoded<ActivityFinding>(with(finding, "/previous", with(mark, "/activity", ref)));
    // The two findings differ in leg alone, 1 against 2, so a comparison that stopped at the mark
    // would call them equal.
    const auto b =
        decoded<ActivityFinding>(with(finding, "/previous", with(mark, "/activity", with(ref, "/leg", 2))));
    EXPECT_NE(a, b);
    // A second decode of the same input gives a separate object, which shows that equality goes by
    // value.
    EXPECT_EQ(a, decoded<ActivityFinding>(with(finding, "/previous", with(mark, "/activity", ref))));
}

TEST(WeatherAndCarriedLoad, CodingCases)
{
    // Five optional keys are added to the required ones, with a whole 270 and a fractional 3.5
    // among the wind values.
    const Json full =
        with(with(with(with(with(weather, "/fetched_at", "f"), "/humidity_pct", 60), "/weather_code", 61),
                  "/wind_from_deg", 270),
             "/wind_ms", 3.5);
    // The empty tags list is required, so it is written back even with nothing in it, and removing
    // it is an error. Fractions depend on the field: 21.5 is a good temperature, but 61.5 is
    // refused as a weather code.
    checkCases<WeatherOut>({
        {"required only, tags empty and written", weather, weather},
        {"all optionals null", with(with(weather, "/fetched_at", nullptr), "/weather_code", nullptr),
         weather},
        {"all optionals", full, full},
        {"without tags", without(weather, "/tags"), std::nullopt},
        {"without temp_min_c", without(weather, "/temp_min_c"), std::nullopt},
        {"fractional weather code", with(weather, "/weather_code", 61.5), std::nullopt},
    });
    // The leg is optional and comes back when given, while a load without its tss or its source is
    // refused.
    checkCases<CarriedTss>({
        {"without leg and method", carried, carried},
        {"with a leg", with(carried, "/leg", 2), with(carried, "/leg", 2)},
        {"without tss", without(carried, "/tss"), std::nullopt},
        {"without source", without(carried, "/source"), std::nullopt},
    });
}

TEST(WeatherAndCarriedLoad, AnInvalidWeatherFailsTheActivity)
{
    const Json activity = J(R"({"duplicates":[],"duration_s":60,"findings":[],"id":"a","indoor":false,
      "ingest":{"devices":[],"imported_at":"t"},"laps":[],"source":"s","sport":"run","start_time":"t",
      "sync":"s","tss_from":[]})");
    // An incomplete weather must fail the activity instead of being treated as no weather, which
    // is what null means here. The other two cases place the bad record inside a required list,
    // where the same rule holds.
    checkCases<ActivityDetail>({
        {"weather without source", with(activity, "/weather", without(weather, "/source")), std::nullopt},
        {"weather null", with(activity, "/weather", nullptr), activity},
        {"a carried load without activity",
         with(activity, "/tss_from", Json::array({without(carried, "/activity_id")})), std::nullopt},
        {"a finding without kind", with(activity, "/findings", Json::array({without(finding, "/kind")})),
         std::nullopt},
    });
}

} // namespace
} // namespace taldo::api
