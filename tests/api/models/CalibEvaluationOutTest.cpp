/*
 * Checks the result of evaluating a calibration and the request body that asks for one. The result
 * is tested by round trips over its three lists, issues, results and segments, and by comparing a
 * decoded segment with one built in code. The request is tested on its exact encoded text, because
 * whether the optional start is written at all is part of what it says.
 */
#include "api/models/CalibEvaluationOut.h"

#include "RecordCases.h"
#include "api/models/CalibEvaluateIn.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// The three lists are empty but must be there, and confidence is left out because it is optional.
const Json evaluation = J(R"({"activity_id":"a1","issues":[],"on":"2024-03-05","protocol_id":"ftp20",
                              "results":[],"segments":[],"sport":"cycling","valid":true})");
const Json result =
    J(R"({"derivation":"95%","discipline":"bike","formatted":"250 W","label":"FTP","metric":"ftp",
                          "unit":"W","value":250})");
const Json segment = J(R"({"duration_s":1200,"label":"20 min","start_s":600,"unit":"W","value":263})");

TEST(CalibEvaluationOut, DecodesAndEncodesByItsKeys)
{
    const Json issue = J(R"({"code":"gap","message":"Hueco de datos","severity":"error"})");
    // One entry goes into each of the three lists, and the segment also gets an optional avg_hr,
    // so nested optional values are covered too.
    const Json full =
        with(with(with(evaluation, "/issues", Json::array({issue})), "/results", Json::array({result})),
             "/segments", Json::array({with(segment, "/avg_hr", 171)}));
    // A 1 is judged by its field: it is a good confidence, but it is refused for valid, which
    // needs a JSON boolean. The empty in_force_formatted must come back as an empty text, since
    // being empty is not the same as being absent.
    checkCases<CalibEvaluationOut>({
        {"empty lists", evaluation, evaluation},
        {"confidence null", with(evaluation, "/confidence", nullptr), evaluation},
        {"confidence 1 is a number", with(evaluation, "/confidence", 1), with(evaluation, "/confidence", 1)},
        {"every list filled", full, full},
        {"valid as 1", with(evaluation, "/valid", 1), std::nullopt},
        {"without segments", without(evaluation, "/segments"), std::nullopt},
        {"a segment without start_s",
         with(evaluation, "/segments", Json::array({without(segment, "/start_s")})), std::nullopt},
        {"an empty in_force_formatted stays present",
         with(evaluation, "/results", Json::array({with(result, "/in_force_formatted", "")})),
         with(evaluation, "/results", Json::array({with(result, "/in_force_formatted", "")}))},
        {"an unknown key", with(evaluation, "/extra", "x"), evaluation},
    });
}

TEST(CalibEvaluationOut, IssuesCompareInOrder)
{
    // The two issues differ in their fields, so swapping them gives a list that is really
    // different.
    const Json a = J(R"({"code":"a","message":"A","severity":"error"})");
    const Json b = J(R"({"code":"b","message":"B","severity":"info"})");
    EXPECT_NE(decoded<CalibEvaluationOut>(with(evaluation, "/issues", Json::array({a, b}))),
              decoded<CalibEvaluationOut>(with(evaluation, "/issues", Json::array({b, a}))));
}

TEST(CalibEvaluationOut, ASegmentBuiltWithoutItsOptionalFields)
{
    // The fields left out of the initializer take their defaults, which the next two checks show
    // to be nullopt.
    const CalibSegmentOut built{
        .duration_s = 1200, .label = "20 min", .start_s = 600, .unit = "W", .value = 263};
    EXPECT_EQ(built.avg_hr, std::nullopt);
    EXPECT_EQ(built.distance_m, std::nullopt);
    // This ties the JSON keys to the fields: if two numbers were swapped, such as 600 and 1200, a
    // round trip could hide it, but this comparison would not.
    EXPECT_EQ(decoded<CalibSegmentOut>(segment), built);
}

TEST(CalibEvaluateIn, LeavesOutAnAbsentStart)
{
    CalibEvaluateIn body{.activity_id = "a1", .protocol_id = "ftp20"};
    // Comparing text instead of JSON values also fixes the key order and the absence of spaces and
    // of a null start_s.
    EXPECT_EQ(core::json::encodeText(body), R"({"activity_id":"a1","protocol_id":"ftp20"})");
    // Zero is a real start, at the very beginning, so it must be written; testing the value
    // instead of its presence would lose it.
    body.start_s = 0;
    EXPECT_EQ(core::json::encodeText(body), R"({"activity_id":"a1","protocol_id":"ftp20","start_s":0})");
    checkCases<CalibEvaluateIn>({
        {"a whole start", J(R"({"activity_id":"a1","protocol_id":"p","start_s":12})"),
         J(R"({"activity_id":"a1","protocol_id":"p","start_s":12})")},
        {"a fractional start", J(R"({"activity_id":"a1","protocol_id":"p","start_s":12.5})"), std::nullopt},
    });
}

} // namespace
} // namespace taldo::api
