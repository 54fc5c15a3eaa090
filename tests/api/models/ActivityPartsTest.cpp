/*
 * Checks the small records that make up an activity, such as laps, photos, devices and the cover,
 * and then what they do to the activity that holds them. The first test decodes the parts alone to
 * fix their required keys and number rules. The second puts good and bad parts into a minimal
 * activity, where one bad part must fail the whole. The last covers equality, including the order
 * of devices.
 */
#include "RecordCases.h"
#include "api/models/ActivityCoverOut.h"
#include "api/models/ActivityDetail.h"
#include "api/models/ActivityPhotoOut.h"
#include "api/models/BrickOut.h"
#include "api/models/Device.h"
#include "api/models/IngestInfo.h"
#include "api/models/Lap.h"
#include "api/models/RaceFlag.h"
#include "api/models/TpUploadInfo.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// None of the optional parts are present, so a case can add the one it is about and expect this
// same record back when that part is null.
const Json activity = J(R"({"duplicates":[],"duration_s":60,"findings":[],"id":"a","indoor":false,
  "ingest":{"devices":[],"imported_at":"t"},"laps":[],"source":"s","sport":"run","start_time":"t",
  "sync":"s","tss_from":[]})");
const Json cover =
    J(R"({"expires_in_s":3600,"height":1080,"photo_id":"p1","url":"u","url_2560":"u2","width":1920})");
const Json photo = J(R"({"cover":true,"created_at":"c","expires_in_s":60,"height":10,"id":"p1","url":"u",
  "url_2560":"u2","width":20})");

TEST(ActivityParts, SmallRecords)
{
    // The gap must be a whole number: leaving it out, sending 12.5 and sending the text "12" are
    // three separate ways to be refused.
    checkCases<BrickOut>({
        {"complete", J(R"({"bike_activity_id":"b","gap_min":12})"),
         J(R"({"bike_activity_id":"b","gap_min":12})")},
        {"without gap", J(R"({"bike_activity_id":"b"})"), std::nullopt},
        {"fractional gap", J(R"({"bike_activity_id":"b","gap_min":12.5})"), std::nullopt},
        {"gap as text", J(R"({"bike_activity_id":"b","gap_min":"12"})"), std::nullopt},
    });
    // A null event name disappears on encoding, so the expected text has the reason alone.
    checkCases<RaceFlag>({
        {"only reason", J(R"({"reason":"A race"})"), J(R"({"reason":"A race"})")},
        {"event name null", J(R"({"reason":"A race","event_name":null})"), J(R"({"reason":"A race"})")},
        {"without reason", J(R"({"event_name":"x"})"), std::nullopt},
    });
    // A device has no required keys: an empty object is accepted and is written back as an empty
    // object, so the list keeps its length.
    checkCases<IngestInfo>({
        {"empty devices", J(R"({"devices":[],"imported_at":"t"})"), J(R"({"devices":[],"imported_at":"t"})")},
        {"without devices", J(R"({"imported_at":"t"})"), std::nullopt},
        {"an empty device", J(R"({"devices":[{}],"imported_at":"t"})"),
         J(R"({"devices":[{}],"imported_at":"t"})")},
    });
    // The error text is optional and the time is not, so an error without a time cannot stand
    // alone.
    checkCases<TpUploadInfo>({
        {"only at", J(R"({"at":"t"})"), J(R"({"at":"t"})")},
        {"error without at", J(R"({"error":"e"})"), std::nullopt},
    });
    // The whole start of 30 is accepted, but idx must be whole, so 1.5 fails.
    checkCases<Lap>({
        {"three required keys, a whole start", J(R"({"idx":1,"start_s":30,"trigger":"distance"})"),
         J(R"({"idx":1,"start_s":30,"trigger":"distance"})")},
        {"without trigger", J(R"({"idx":1,"start_s":30})"), std::nullopt},
        {"fractional idx", J(R"({"idx":1.5,"start_s":30,"trigger":"t"})"), std::nullopt},
    });
    // The cover flag must be a JSON boolean, and the text "true" is not read as one.
    checkCases<ActivityPhotoOut>({
        {"without taken_at", photo, photo},
        {"cover as text", with(photo, "/cover", "true"), std::nullopt},
    });
    EXPECT_EQ(decoded<Lap>(J(R"({"idx":1,"start_s":30,"trigger":"t"})")).start_s, 30.0);
}

TEST(ActivityParts, AnInvalidPartFailsTheWholeActivity)
{
    // The race case sends an empty object: race may be missing, but an object that is there needs
    // its reason. In the photo list the first entry is good and the second has a text for cover,
    // and the decode fails instead of returning the one good photo.
    checkCases<ActivityDetail>({
        {"brick without gap", with(activity, "/brick", J(R"({"bike_activity_id":"b"})")), std::nullopt},
        {"race without reason although race is optional", with(activity, "/race", J("{}")), std::nullopt},
        {"cover without url_2560", with(activity, "/cover", without(cover, "/url_2560")), std::nullopt},
        {"cover null", with(activity, "/cover", nullptr), activity},
        {"cover present", with(activity, "/cover", cover), with(activity, "/cover", cover)},
        {"one photo with a text cover fails the list",
         with(activity, "/photos", Json::array({photo, with(photo, "/cover", "yes")})), std::nullopt},
        {"a device with a number", with(activity, "/ingest/devices", J(R"([{"manufacturer":1}])")),
         std::nullopt},
        {"photos absent is not written", activity, activity},
        {"photos empty is written", with(activity, "/photos", Json::array()),
         with(activity, "/photos", Json::array())},
    });
    // An activity that came without photos and one that came with an empty list must remain
    // distinguishable after decoding, not just in the encoded text.
    EXPECT_NE(decoded<ActivityDetail>(activity),
              decoded<ActivityDetail>(with(activity, "/photos", Json::array())));
}

TEST(ActivityParts, Equality)
{
    const auto lap = decoded<Lap>(J(R"({"idx":1,"start_s":0,"trigger":"manual"})"));
    // Starting from a copy leaves trigger as the sole difference, so the inequality below can come
    // from nothing else.
    auto other = lap;
    other.trigger = "distance";
    EXPECT_NE(lap, other);
    // Two devices with nothing set are equal, which means that absent fields match each other.
    EXPECT_EQ(Device{}, Device{});
    // The same two products appear in a and b in opposite order, so a comparison that ignored
    // position would fail here.
    const auto a =
        decoded<IngestInfo>(J(R"({"devices":[{"product":"x"},{"product":"y"}],"imported_at":"t"})"));
    const auto b =
        decoded<IngestInfo>(J(R"({"devices":[{"product":"y"},{"product":"x"}],"imported_at":"t"})"));
    EXPECT_NE(a, b);
}

} // namespace
} // namespace taldo::api
