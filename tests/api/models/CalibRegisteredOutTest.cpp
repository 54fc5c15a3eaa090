/*
 * Checks the answer to registering a calibration and the request body sent for it. The answer
 * nests an evaluation and a list of threshold versions, which may in turn carry an activity, so
 * the cases test missing, null and unknown keys at several depths. The request is compared as
 * exact text to show that an unset start is left out and a start of zero is not.
 */
#include "api/models/CalibRegisteredOut.h"

#include "RecordCases.h"
#include "api/models/CalibRegisterIn.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// The evaluation inside is complete with its own empty lists, so a case that fails does so because
// of the one key it changes.
const Json answer =
    J(R"({"evaluation":{"activity_id":"a1","issues":[],"on":"2024-03-05","protocol_id":"ftp20",
                                        "results":[],"segments":[],"sport":"cycling","valid":true},
                          "recalc_from":"2024-03-05","recalc_queued":true,"versions":[]})");
// The version has no activity, which makes it the expected output when activity arrives as null.
const Json version = J(R"({"discipline":"bike","effective_from":"2024-03-05","id":"v1","metric":"ftp",
                           "origin":"test","unit":"W","value":250,"withdrawable":true})");

TEST(CalibRegisteredOut, DecodesAndEncodesByItsKeys)
{
    const Json activity = J(R"({"id":"a1","on":"2024-03-05","sport":"cycling"})");
    // Puts one version into the answer's list, so a case can describe the change to the version
    // alone and still decode the full answer.
    const auto versions = [&](const Json &v) { return with(answer, "/versions", Json::array({v})); };
    // A null activity is removed even inside a list element, but an activity that is present
    // without its sport fails the answer. In the unknown key case the version is put into the list
    // first, because the path /versions/0/extra needs that element to exist; both extra keys are
    // then dropped.
    checkCases<CalibRegisteredOut>({
        {"no versions", answer, answer},
        {"without versions", without(answer, "/versions"), std::nullopt},
        {"versions null", with(answer, "/versions", nullptr), std::nullopt},
        {"without recalc_from", without(answer, "/recalc_from"), std::nullopt},
        {"a version without activity", versions(with(version, "/activity", nullptr)), versions(version)},
        {"a version with its activity", versions(with(version, "/activity", activity)),
         versions(with(version, "/activity", activity))},
        {"a version without withdrawable", versions(without(version, "/withdrawable")), std::nullopt},
        {"an activity without sport", versions(with(version, "/activity", without(activity, "/sport"))),
         std::nullopt},
        {"recalc_queued as a text", with(answer, "/recalc_queued", "true"), std::nullopt},
        {"unknown keys at every level", with(with(versions(version), "/extra", 1), "/versions/0/extra", 2),
         versions(version)},
        {"an evaluation without valid", without(answer, "/evaluation/valid"), std::nullopt},
    });
}

TEST(CalibRegisteredOut, VersionsCompareInOrder)
{
    // The new id is what makes the two versions differ; two equal ones could be swapped without
    // any effect.
    const Json other = with(version, "/id", "v2");
    EXPECT_NE(decoded<CalibRegisteredOut>(with(answer, "/versions", Json::array({version, other}))),
              decoded<CalibRegisteredOut>(with(answer, "/versions", Json::array({other, version}))));
    EXPECT_EQ(decoded<ThresholdVersionOut>(version).value, 250.0);
}

TEST(CalibRegisterIn, WritesOnlyWhatIsSet)
{
    CalibRegisterIn body{.activity_id = "a1", .protocol_id = "ftp20"};
    // The missing start must leave no trace in the text, not even a null.
    EXPECT_EQ(core::json::encodeText(body), R"({"activity_id":"a1","protocol_id":"ftp20"})");
    // Setting zero separates a start that was given from one that was not, and the key has to
    // appear with the value 0.
    body.start_s = 0;
    EXPECT_EQ(core::json::encodeText(body), R"({"activity_id":"a1","protocol_id":"ftp20","start_s":0})");
}

} // namespace
} // namespace taldo::api
