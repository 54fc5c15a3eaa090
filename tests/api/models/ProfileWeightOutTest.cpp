/*
 * Checks the weight part of a profile: weight points, weigh-ins and per-kilogram figures, each
 * nested in the answer that holds them. The cases put one nested record at a time into an
 * otherwise empty answer, so that a failure points to that record. A loop then tests each key of a
 * weight point, and the last test lists the key names of the five record types.
 */
#include "api/models/ProfileWeightOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// All six keys are required, so the tests remove or null them one at a time.
const Json weightPoint = J(R"({"day":"2024-03-05","kg":70.5,"mean_7d":70.8,"measured_at":"2024-03-05T07:00:00Z",
                         "n_7d":4,"source":"scale"})");
// Complete on purpose: the cases spoil only deletable, so the rejection has to come from that key.
const Json weighIn = J(R"({"deletable":true,"id":"w1","kg":70.5,"measured_at":"2024-03-05T07:00:00Z",
                           "source":"scale"})");
// Leaves out threshold, value and weight_day, the optional keys of the entry; the value inside
// points belongs to the point, not to the entry.
const Json perKg = J(R"({"key":"ftp_kg","label":"FTP/kg","points":[{"day":"2024-03-05","value":3.5}],
                         "unit":"W/kg"})");
// The three lists are required even when empty, while current and unit may be missing.
const Json weight = J(R"({"per_kg":[],"points":[],"recent":[]})");

TEST(ProfileWeightOut, DecodesAndEncodesByItsKeys)
{
    // Has no source and still decodes within an entry; taking away its unit makes the decoding
    // fail.
    const Json threshold = J(R"({"effective_from":"2024-03-01","metric":"ftp","origin":"test","unit":"W",
                                 "value":250})");
    // Whole and fractional numbers are told apart by field: kg 70.5 is accepted, but n_7d 4.5 is
    // rejected. A required boolean such as deletable may be neither missing nor null.
    checkCases<ProfileWeightOut>({
        {"without current and unit", weight, weight},
        {"a current point", with(weight, "/current", weightPoint), with(weight, "/current", weightPoint)},
        {"without recent", without(weight, "/recent"), std::nullopt},
        {"without per_kg", without(weight, "/per_kg"), std::nullopt},
        {"a per-kilogram entry without its optional keys", with(weight, "/per_kg", Json::array({perKg})),
         with(weight, "/per_kg", Json::array({perKg}))},
        {"a per-kilogram entry with a threshold",
         with(weight, "/per_kg", Json::array({with(perKg, "/threshold", threshold)})),
         with(weight, "/per_kg", Json::array({with(perKg, "/threshold", threshold)}))},
        {"a per-kilogram threshold without unit",
         with(weight, "/per_kg", Json::array({with(perKg, "/threshold", without(threshold, "/unit"))})),
         std::nullopt},
        {"a weigh-in without deletable",
         with(weight, "/recent", Json::array({without(weighIn, "/deletable")})), std::nullopt},
        {"a weigh-in with deletable null",
         with(weight, "/recent", Json::array({with(weighIn, "/deletable", nullptr)})), std::nullopt},
        {"a fractional n_7d", with(weight, "/current", with(weightPoint, "/n_7d", 4.5)), std::nullopt},
    });
}

TEST(ProfileWeightOut, AWeightPointNeedsAllSixKeys)
{
    // Each key is tried in two ways and in two places: missing from the point in current, then
    // null in a point of the list.
    for (const char *key : {"day", "kg", "mean_7d", "measured_at", "n_7d", "source"}) {
        SCOPED_TRACE(key);
        // The pointer form of the key, such as "/mean_7d", which with and without both expect.
        const std::string path = std::string("/") + key;
        EXPECT_THROW(decoded<ProfileWeightOut>(with(weight, "/current", without(weightPoint, path))),
                     core::json::DecodeError);
        // Here the key is present but null, which a required key must reject just like a missing
        // one.
        EXPECT_THROW(
            decoded<ProfileWeightOut>(with(weight, "/points", Json::array({with(weightPoint, path, nullptr)}))),
            core::json::DecodeError);
    }
}

TEST(ProfileWeightOut, KeyNames)
{
    // The vectors fix both the set of keys and their alphabetical order, so adding, renaming or
    // moving a field in a record has to be matched here.
    EXPECT_EQ(core::json::keys<ProfilePerKgPoint>(), (std::vector<std::string>{"day", "value"}));
    EXPECT_EQ(
        core::json::keys<ProfilePerKgOut>(),
        (std::vector<std::string>{"key", "label", "points", "threshold", "unit", "value", "weight_day"}));
    EXPECT_EQ(core::json::keys<ProfileWeightPoint>(),
              (std::vector<std::string>{"day", "kg", "mean_7d", "measured_at", "n_7d", "source"}));
    EXPECT_EQ(core::json::keys<ProfileWeighInOut>(),
              (std::vector<std::string>{"deletable", "id", "kg", "measured_at", "source"}));
    EXPECT_EQ(core::json::keys<ProfileWeightOut>(),
              (std::vector<std::string>{"current", "per_kg", "points", "recent", "unit"}));
}

} // namespace
} // namespace taldo::api
