/*
 * Checks which JSON a PlanSession accepts and what it writes back. The cases start from one
 * minimal session and change a member or two; checkCases decodes each, compares the encoding with
 * the expected JSON as dumped text, and decodes that encoding again. That last step relies on the
 * record's equality, so a second test checks that equality directly.
 */
#include "api/models/PlanSession.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Has the twelve required keys and neither fuel nor prescription. The helpers with and without
// take their base by value, so no case changes this constant for the next one.
const Json session = J(R"({"date":"2024-03-05","delivery":"none","discipline":"bike","editable":true,
                           "estimate":{"lines":[],"missing":[],"source":"model","targets":[],"thresholds":[]},
                           "files":[],"id":"s1","key":false,"optional":false,"source":"taldo","sport":"cycling",
                           "updated_at":"2024-03-01T10:00:00Z"})");

TEST(PlanSession, DecodesAndEncodesByItsKeys)
{
    // The null note has to come back as null, whereas a null fuel on the session itself is left
    // out: the inside of a prescription passes through unchanged.
    const Json prescription =
        J(R"({"blocks":[{"min":20,"pct":[0.95,1]}],"note":null,"ftp":250,"free":true})");
    const Json fuel = J(R"({"cap_g_h":90,"cap_source":"gut","model":"v2","reason":"r","sources":[],
                            "water_only":false})");
    // A null is accepted for fuel, which is optional, and rejected for estimate, which is
    // required. The number 1 does not pass for a boolean.
    checkCases<PlanSession>({
        {"only the twelve required keys", session, session},
        {"without estimate", without(session, "/estimate"), std::nullopt},
        {"estimate null", with(session, "/estimate", nullptr), std::nullopt},
        {"fuel null", with(session, "/fuel", nullptr), session},
        {"fuel present", with(session, "/fuel", fuel), with(session, "/fuel", fuel)},
        {"without files", without(session, "/files"), std::nullopt},
        {"key as 1", with(session, "/key", 1), std::nullopt},
        {"editable as 1", with(session, "/editable", 1), std::nullopt},
        {"optional as 1", with(session, "/optional", 1), std::nullopt},
        {"a free-form prescription", with(session, "/prescription", prescription),
         with(session, "/prescription", prescription)},
        {"a prescription that is a list", with(session, "/prescription", J("[1,2]")), std::nullopt},
        {"a prescription that is a text", with(session, "/prescription", "2x20"), std::nullopt},
        {"unknown keys are not cached", with(with(session, "/athlete_id", "x"), "/estimate/extra", 1),
         session},
    });
    // Counting the members shows that unset optional keys are absent, not written as null.
    EXPECT_EQ(core::json::encode(decoded<PlanSession>(session)).size(), 12u);
}

TEST(PlanSession, ComparesEveryField)
{
    // Both texts hold the same members in a different order, and the order must not make two
    // sessions unequal.
    const Json a = J(R"({"a":1,"b":[true,null]})");
    const Json b = core::json::parse(R"({"b":[true,null],"a":1})");
    EXPECT_EQ(decoded<PlanSession>(with(session, "/prescription", a)),
              decoded<PlanSession>(with(session, "/prescription", b)));
    // The two sessions differ in updated_at alone.
    EXPECT_NE(decoded<PlanSession>(session),
              decoded<PlanSession>(with(session, "/updated_at", "2024-03-02")));
    // An absent fuel differs from one that is set.
    EXPECT_NE(decoded<PlanSession>(session),
              decoded<PlanSession>(with(session, "/fuel", J(R"({"cap_g_h":90,"cap_source":"gut","model":"v2",
                                                                "reason":"r","sources":[],"water_only":false})"))));
}

} // namespace
} // namespace taldo::api
