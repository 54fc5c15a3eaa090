/*
 * Checks two bodies for a planned session: one that creates it and must hold date, name and sport,
 * and a patch in which every field may be absent. Cases for both derive from the same minimal
 * body, and the contrast lies in what a null or missing key means.
 */
#include "api/models/PlanSessionIn.h"

#include "RecordCases.h"
#include "api/models/PlanSessionPatch.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json body = J(R"({"date":"2024-03-05","name":"Umbral 2x20","sport":"cycling"})");

TEST(PlanSessionIn, DecodesAndEncodesByItsKeys)
{
    const Json step = J(R"({"kind":"work","note":null,"target":{"low":0.9,"unit":"ftp"},"cadence":[85,95]})");
    // Steps are free-form maps, so the null note and the mixed values inside one are kept, unlike
    // a null name, which is refused. Each element must still be an object.
    checkCases<PlanSessionIn>({
        {"only the three required keys", body, body},
        {"without sport", without(body, "/sport"), std::nullopt},
        {"name null", with(body, "/name", nullptr), std::nullopt},
        {"free-form steps keep every value", with(body, "/structure", Json::array({step})),
         with(body, "/structure", Json::array({step}))},
        {"a step that is a number", with(body, "/structure", J("[1]")), std::nullopt},
        {"a strength element that is a text", with(body, "/strength", J(R"(["sentadillas"])")), std::nullopt},
        {"an unknown key such as id", with(body, "/id", "s1"), body},
    });
}

TEST(PlanSessionIn, BuiltWithItsRequiredFieldsWritesOnlyThose)
{
    const PlanSessionIn created{.date = "2024-03-05", .name = "Umbral 2x20", .sport = "cycling"};
    EXPECT_EQ(core::json::encode(created), body);
}

TEST(PlanSessionPatch, NamesOnlyTheFieldsItChanges)
{
    PlanSessionPatch patch;
    EXPECT_EQ(core::json::encodeText(patch), "{}");
    patch.date = "2024-03-06";
    EXPECT_EQ(core::json::encodeText(patch), R"({"date":"2024-03-06"})");
    patch.key = false;
    // A list that is set but empty is written as [], just as key is written when false; unset
    // fields are what the patch leaves out.
    patch.structure = std::vector<std::map<std::string, JSONValue>>{};
    EXPECT_EQ(core::json::encodeText(patch), R"({"date":"2024-03-06","key":false,"structure":[]})");
}

TEST(PlanSessionPatch, DecodesWhatACreateBodyLacks)
{
    // A null name reads as absent here and is not written back, so null cannot carry a request to
    // clear the name.
    checkCases<PlanSessionPatch>({
        {"without sport", without(body, "/sport"), without(body, "/sport")},
        {"name null", with(body, "/name", nullptr), without(body, "/name")},
        {"nothing", J("{}"), J("{}")},
        {"a step that is a text", J(R"({"structure":["a"]})"), std::nullopt},
    });
    EXPECT_EQ(decoded<PlanSessionPatch>(with(body, "/name", nullptr)).name, std::nullopt);
}

TEST(PlanSessionPatch, AnAbsentFieldDiffersFromZero)
{
    PlanSessionPatch absent;
    PlanSessionPatch zero;
    zero.duration_s = 0;
    // Unset and 0 must stay apart, or a patch setting the duration to zero would equal an empty
    // one.
    EXPECT_NE(absent, zero);
}

} // namespace
} // namespace taldo::api
