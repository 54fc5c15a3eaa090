/*
 * Covers both directions of scheduling tests. Request bodies are filled in as records and only
 * encoded, so their exact text is compared; answers go through the decoding cases and the round
 * trip.
 */
#include "RecordCases.h"
#include "api/models/CalibPlannedOut.h"
#include "api/models/CalibScheduleTestIn.h"
#include "api/models/MetabolicScheduleIn.h"
#include "api/models/MetabolicScheduleOut.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

TEST(TestScheduling, BodiesWriteOnlyWhatIsSet)
{
    // The members not named in the initializer stay unset and must not appear in the body.
    CalibScheduleTestIn test{.protocol_id = "ftp20"};
    EXPECT_EQ(core::json::encodeText(test), R"({"protocol_id":"ftp20"})");
    test.date = "2024-03-05";
    // The date was set last but is written first, because the keys come out in alphabetical order.
    EXPECT_EQ(core::json::encodeText(test), R"({"date":"2024-03-05","protocol_id":"ftp20"})");

    MetabolicScheduleIn visits{.start = "2024-03-05"};
    EXPECT_EQ(core::json::encodeText(visits), R"({"start":"2024-03-05"})");
    // Setting an empty list is not the same as leaving it unset: it is sent as [].
    visits.durations_s = std::vector<std::int64_t>{};
    EXPECT_EQ(core::json::encodeText(visits), R"({"durations_s":[],"start":"2024-03-05"})");
}

TEST(TestScheduling, AnswersDecodeByTheirKeys)
{
    const Json planned = J(R"({"date":"2024-03-05","id":"s1","sport":"cycling"})");
    // An optional name may be null and is then left out, but sport has to be there.
    checkCases<CalibPlannedOut>({
        {"a whole duration", with(planned, "/duration_s", 3600), with(planned, "/duration_s", 3600)},
        {"name null", with(planned, "/name", nullptr), planned},
        {"without sport", without(planned, "/sport"), std::nullopt},
        {"an unknown key", with(planned, "/extra", 1), planned},
    });
    // Appears as the first item: "/items/0" points just past the end of the empty list, and
    // assigning through it makes the list grow by one.
    const Json visit = J(R"({"date":"2024-03-05","duration_s":900,"id":"v1","name":"Visita 1"})");
    const Json items = J(R"({"items":[]})");
    checkCases<MetabolicScheduleOut>({
        {"no items", items, items},
        {"one visit", with(items, "/items/0", visit), with(items, "/items/0", visit)},
        {"without items", J("{}"), std::nullopt},
        {"items null", with(items, "/items", nullptr), std::nullopt},
        {"a visit without name", with(items, "/items/0", without(visit, "/name")), std::nullopt},
        {"a fractional visit duration", with(items, "/items/0", with(visit, "/duration_s", 900.5)),
         std::nullopt},
    });
}

} // namespace
} // namespace taldo::api
