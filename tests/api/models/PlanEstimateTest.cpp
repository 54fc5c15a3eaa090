/*
 * Checks the plan estimate and the targets, thresholds and missing inputs nested in it. The cases
 * build up from an estimate whose four lists are empty, adding a target and then a threshold
 * inside that target. The remaining tests cover how a whole number is read, how lists compare and
 * which keys are declared.
 */
#include "api/models/PlanEstimate.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json threshold = J(R"({"discipline":"bike","effective_from":"2024-03-01","metric":"ftp",
                             "origin":"test","unit":"W","value":250})");
const Json target = J(R"({"block":1,"kind":"power","times":3})");
const Json minimalEstimate = J(R"({"lines":[],"missing":[],"source":"model","targets":[],"thresholds":[]})");

TEST(PlanEstimate, DecodesAndEncodesByItsKeys)
{
    const Json withTarget = with(minimalEstimate, "/targets", Json::array({target}));
    // The target has to be in place first, as the path goes through element 0 of targets.
    const Json withThreshold = with(withTarget, "/targets/0/threshold", threshold);
    // A target may lack a threshold, but one that is present must be complete: without
    // effective_from the whole estimate is refused. block and times are whole, so 1.5 and 2.5
    // fail. An unknown key inside a missing entry is dropped and the rest kept.
    checkCases<PlanEstimate>({
        {"only the five required keys", minimalEstimate, minimalEstimate},
        {"optional figures none when null", with(with(minimalEstimate, "/tss", nullptr), "/intensity", nullptr),
         minimalEstimate},
        {"without targets", without(minimalEstimate, "/targets"), std::nullopt},
        {"a target without times", with(minimalEstimate, "/targets", J(R"([{"block":1,"kind":"power"}])")),
         std::nullopt},
        {"a threshold without unit", with(minimalEstimate, "/thresholds", Json::array({without(threshold, "/unit")})),
         std::nullopt},
        {"a target's threshold null", with(withTarget, "/targets/0/threshold", nullptr), withTarget},
        {"a target's threshold present", withThreshold, withThreshold},
        {"a target's threshold without effective_from",
         without(withThreshold, "/targets/0/threshold/effective_from"), std::nullopt},
        {"a fractional block", with(withTarget, "/targets/0/block", 1.5), std::nullopt},
        {"a fractional times", with(withTarget, "/targets/0/times", 2.5), std::nullopt},
        {"an unknown key in a missing input",
         with(minimalEstimate, "/missing", J(R"([{"code":"ftp","text":"el FTP","extra":1}])")),
         with(minimalEstimate, "/missing", J(R"([{"code":"ftp","text":"el FTP"}])"))},
    });
}

TEST(PlanEstimate, AWholeThresholdValueIsANumber)
{
    const auto value = decoded<PlanThreshold>(threshold);
    // The JSON holds 250 without a decimal point and must still compare equal to the
    // floating-point 250.0.
    EXPECT_EQ(value.value, 250.0);
    EXPECT_EQ(value.source, std::nullopt);
}

TEST(PlanEstimate, ListsCompareInOrder)
{
    const Json a = with(minimalEstimate, "/missing", J(R"([{"code":"a","text":"A"},{"code":"b","text":"B"}])"));
    const Json b = with(minimalEstimate, "/missing", J(R"([{"code":"b","text":"B"},{"code":"a","text":"A"}])"));
    // The same entries in another order are unequal.
    EXPECT_NE(decoded<PlanEstimate>(a), decoded<PlanEstimate>(b));
    EXPECT_NE(decoded<PlanEstimate>(with(minimalEstimate, "/lines", J(R"(["uno","dos"])"))),
              decoded<PlanEstimate>(with(minimalEstimate, "/lines", J(R"(["uno","tres"])"))));
}

TEST(PlanEstimate, KeyNames)
{
    // The whole list is compared, so adding, renaming or moving a PlanTarget key means changing
    // this one too. Three of the fourteen, block, kind and times, are enough to decode a target.
    EXPECT_EQ(
        core::json::keys<PlanTarget>(),
        (std::vector<std::string>{"block", "cadence_hi", "cadence_lo", "distance_m", "duration_s", "hi",
                                  "kind", "lo", "missing", "name", "threshold", "times", "unit", "written"}));
    EXPECT_EQ(core::json::keys<PlanMissing>(), (std::vector<std::string>{"code", "text"}));
}

} // namespace
} // namespace taldo::api
