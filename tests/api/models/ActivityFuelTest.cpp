/*
 * Checks the fuel estimate of an activity, the advice given for a finished one and two small cell
 * records. Required lists must be present even when empty, optional parts may be absent or null,
 * and a part that is present must be complete. Several cases separate amounts that may carry a
 * fraction from those that must be whole. Order within the minute rows is part of the value.
 */
#include "RecordCases.h"
#include "api/models/ActivityFuelCell.h"
#include "api/models/ActivityFuelOut.h"
#include "api/models/DoneFuelOut.h"
#include "api/models/SweatCellOut.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// The nine keys here are the required ones, and the empty minutes list is one of them: neither
// leaving it out nor sending null is accepted.
const Json estimate = J(R"({"activity_id":"a","imputed_s":0,"label":"Estimación","minutes":[],"missing_s":0,
  "partial":false,"profile_after":false,"status":"ok","valid_s":3600})");
// Minute 0 is a real position, not a missing value, and cho_g_h carries a fraction that has to
// survive the round trip.
const Json minute = J(R"({"minute":0,"cho_g_h":60.5,"fat_g_h":20,"power_w":200})");
const Json advice =
    J(R"({"cap_g_h":90,"cap_source":"gut","demanded":"alta","model":"m","reason":"r","sources":[],
  "text":"Toma 60 g/h","water_only":false})");
const Json fluid = J(R"({"href":"/x","origin":"o","reason":"r","source":"s","temp_source":"t"})");
const Json stimulus = J(R"({"basis":"b","bucket":"k","label":"l","level":"v"})");

TEST(ActivityFuelOut, CodingCases)
{
    // Fractions are judged per field: a row with 60.5 for cho_g_h is accepted, but 12.5 for
    // imputed_s is refused.
    checkCases<ActivityFuelOut>({
        {"the nine required keys", estimate, estimate},
        {"without minutes", without(estimate, "/minutes"), std::nullopt},
        {"minutes null", with(estimate, "/minutes", nullptr), std::nullopt},
        {"a minute row without minute", with(estimate, "/minutes", Json::array({without(minute, "/minute")})),
         std::nullopt},
        {"a minute row", with(estimate, "/minutes", Json::array({minute})),
         with(estimate, "/minutes", Json::array({minute}))},
        {"fractional imputed seconds", with(estimate, "/imputed_s", 12.5), std::nullopt},
        {"a whole anchor ftp", with(estimate, "/anchor_ftp_w", 250), with(estimate, "/anchor_ftp_w", 250)},
    });
    // The whole 250 in the JSON must also be readable as the number 250.0 in the decoded field,
    // which the round trip alone does not show.
    EXPECT_EQ(decoded<ActivityFuelOut>(with(estimate, "/anchor_ftp_w", 250)).anchor_ftp_w, 250.0);
}

TEST(ActivityFuelOut, MinuteOrderCounts)
{
    // The rows keep their own minute numbers, 0 and 1, yet swapping them still gives a different
    // estimate, as no sorting takes place before comparing.
    const Json second = with(minute, "/minute", 1);
    EXPECT_NE(decoded<ActivityFuelOut>(with(estimate, "/minutes", Json::array({minute, second}))),
              decoded<ActivityFuelOut>(with(estimate, "/minutes", Json::array({second, minute}))));
}

TEST(DoneFuelOut, CodingCases)
{
    // The whole amount 60 is accepted for g_h and 62.5 is not. Fluid and stimulus are optional,
    // but once present they need their own keys, and a drink_ml of 500.5 inside fluid fails the
    // advice as a whole.
    checkCases<DoneFuelOut>({
        {"required keys, sources empty and written", advice, advice},
        {"whole g_h", with(advice, "/g_h", 60), with(advice, "/g_h", 60)},
        {"fractional g_h", with(advice, "/g_h", 62.5), std::nullopt},
        {"fluid null", with(advice, "/fluid", nullptr), advice},
        {"fluid present", with(advice, "/fluid", fluid), with(advice, "/fluid", fluid)},
        {"fluid without href", with(advice, "/fluid", without(fluid, "/href")), std::nullopt},
        {"fluid with a fractional drink", with(advice, "/fluid", with(fluid, "/drink_ml", 500.5)),
         std::nullopt},
        {"stimulus present", with(advice, "/stimulus", stimulus), with(advice, "/stimulus", stimulus)},
        {"stimulus without level", with(advice, "/stimulus", without(stimulus, "/level")), std::nullopt},
        {"without sources", without(advice, "/sources"), std::nullopt},
    });
    EXPECT_EQ(decoded<DoneFuelOut>(advice).cap_g_h, 90.0);
}

TEST(FuelCells, CodingCases)
{
    // A measured amount does not make up for a missing origin: l_h alone is refused, while origin
    // alone is enough.
    checkCases<SweatCellOut>({
        {"only origin", J(R"({"origin":"model"})"), J(R"({"origin":"model"})")},
        {"without origin", J(R"({"l_h":1.2})"), std::nullopt},
    });
    // Provisional has no default, so its absence is an error and is not read as false.
    checkCases<ActivityFuelCell>({
        {"required keys", J(R"({"partial":false,"provisional":true,"status":"ok"})"),
         J(R"({"partial":false,"provisional":true,"status":"ok"})")},
        {"without provisional", J(R"({"partial":false,"status":"ok"})"), std::nullopt},
    });
}

} // namespace
} // namespace taldo::api
