/*
 * Checks the JSON form of a profile series and of the points inside it. Points occur in two
 * places, the points list and the optional current member, and a broken point in either one fails
 * the whole series. Further tests cover equality and the full list of key names.
 */
#include "api/models/ProfileSeriesOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Carries the required keys of a point only; the optional ones, such as status, are absent.
const Json point = J(R"({"day":"2024-03-01","source":"test","value":250})");
// Leaves out current, format and versions, the three optional keys.
const Json series =
    J(R"({"decimals":0,"href":"/ftp","key":"ftp","label":"FTP","note":"","points":[],"unit":"W"})");

TEST(ProfileSeriesOut, DecodesAndEncodesByItsKeys)
{
    const Json withPoint = with(series, "/points", Json::array({point}));
    // A null versions disappears from the encoding, but an empty list stays as []. A point's value
    // has to be a number, so both null and the text "250" fail, and decimals has to be whole, so
    // 0.5 fails.
    checkCases<ProfileSeriesOut>({
        {"only the seven required keys", series, series},
        {"current, format and versions null",
         with(with(with(series, "/current", nullptr), "/format", nullptr), "/versions", nullptr), series},
        {"an empty versions list stays", with(series, "/versions", Json::array()),
         with(series, "/versions", Json::array())},
        {"a point with only its required keys", withPoint, withPoint},
        {"a point without source", with(series, "/points", Json::array({without(point, "/source")})),
         std::nullopt},
        {"a point whose value is null",
         with(series, "/points", Json::array({with(point, "/value", nullptr)})), std::nullopt},
        {"a point whose value is a text",
         with(series, "/points", Json::array({with(point, "/value", "250")})), std::nullopt},
        {"a current point without day", with(series, "/current", without(point, "/day")), std::nullopt},
        {"without note", without(series, "/note"), std::nullopt},
        {"without href", without(series, "/href"), std::nullopt},
        {"a fractional decimals", with(series, "/decimals", 0.5), std::nullopt},
    });
}

TEST(ProfileSeriesOut, ComparesPresenceAndOrder)
{
    // Absent and empty versions must stay distinct after decoding, not only in the JSON.
    EXPECT_NE(decoded<ProfileSeriesOut>(with(series, "/versions", Json::array())),
              decoded<ProfileSeriesOut>(series));
    // The same two points, 250 and 260, in opposite order.
    const Json other = with(point, "/value", 260);
    EXPECT_NE(decoded<ProfileSeriesOut>(with(series, "/points", Json::array({point, other}))),
              decoded<ProfileSeriesOut>(with(series, "/points", Json::array({other, point}))));
    // An optional key that is set on one side only makes two points unequal.
    EXPECT_NE(decoded<ProfileSeriesPoint>(point), decoded<ProfileSeriesPoint>(with(point, "/status", "ok")));
}

TEST(ProfileSeriesOut, KeyNames)
{
    // The names include the optional keys that the constants above leave out, and the vector
    // comparison also fixes their order, which is alphabetical.
    EXPECT_EQ(core::json::keys<ProfileSeriesPoint>(),
              (std::vector<std::string>{"activity_id", "day", "origin", "ref_id", "source", "source_id",
                                        "status", "value"}));
    EXPECT_EQ(core::json::keys<ProfileSeriesOut>(),
              (std::vector<std::string>{"current", "decimals", "format", "href", "key", "label", "note",
                                        "points", "unit", "versions"}));
}

} // namespace
} // namespace taldo::api
