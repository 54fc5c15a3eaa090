/*
 * Checks how the trainer ride records are read from JSON and written back. A table row holds a
 * name, an input and the JSON expected after decoding and encoding again, with std::nullopt where
 * decoding must be refused. Inputs are built from small valid objects that `with` and `without`
 * alter by path, so a failing row points at the altered key. Separate expectations on decoded
 * values cover number fields and equality.
 */
#include "api/models/TrainerRidesOut.h"

#include "RecordCases.h"
#include "api/models/TrainerRideDetailOut.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json ride =
    J(R"({"id":"r1","kind":"workout","on":"2024-03-05","start_time":"2024-03-05T18:00:00+01:00"})");
// Built from `ride`, so it has to stay below it: constants in one source file are initialised from
// top to bottom. The empty laps array is what turns a list ride into a valid detail.
const Json detail = with(ride, "/laps", Json::array());
const Json rideLap = J(R"({"idx":3,"start_s":0})");
const Json rideValue = J(R"({"value":75,"unit":"kg","source":"profile"})");
const Json road = J(R"({"mass_kg":84,"method":"profile"})");
const Json distance = J(R"({"distance_m":30000,"source":"virtual"})");

// Fills the six measured values of a road with the same object. The unit stays "kg" even under
// `crr` or `eta`, and the rows using it still expect success, so decoding does not tie a unit to
// its key.
Json fullRoad()
{
    Json r = road;
    for (const char *key : {"rider_kg", "bike_kg", "cda_m2", "crr", "eta", "rho_kg_m3"})
        r[key] = rideValue;
    return r;
}

TEST(TrainerRidesOut, ListCases)
{
    const Json list = J(R"({"items":[]})");
    // One bad element refuses the whole list: in the third row a valid ride stands beside the one
    // without start_time, and nothing is kept.
    checkCases<TrainerRidesOut>({
        {"an empty list", list, list},
        {"without items", J("{}"), std::nullopt},
        {"a ride without start_time", with(list, "/items", Json::array({ride, without(ride, "/start_time")})),
         std::nullopt},
        {"a ride without kind", with(list, "/items", Json::array({without(ride, "/kind")})), std::nullopt},
        {"an invalid distance fails the list",
         with(list, "/items", Json::array({with(ride, "/distance", without(distance, "/source"))})),
         std::nullopt},
    });
}

TEST(TrainerRideDetailOut, DetailCases)
{
    // A null optional key is dropped on writing, as is an unknown key, so both come back as plain
    // `detail`. The bad room lacks `riders` and the bad upload lacks `state`; being optional does
    // not excuse a nested object from its own required keys.
    checkCases<TrainerRideDetailOut>({
        {"no laps", detail, detail},
        {"without laps", ride, std::nullopt},
        {"fit_url null", with(detail, "/fit_url", nullptr), detail},
        {"a lap of two keys", with(detail, "/laps", Json::array({rideLap})),
         with(detail, "/laps", Json::array({rideLap}))},
        {"a lap without start_s", with(detail, "/laps", Json::array({without(rideLap, "/start_s")})),
         std::nullopt},
        {"a fractional idx", with(detail, "/laps", Json::array({with(rideLap, "/idx", 2.5)})), std::nullopt},
        {"a whole tss", with(detail, "/tss", 85), with(detail, "/tss", 85)},
        {"an unknown key", with(detail, "/schema_v", 2), detail},
        {"an invalid room", with(detail, "/room", J(R"({"code":"c","id":"i","title":"t"})")), std::nullopt},
        {"an invalid upload state", with(detail, "/strava_upload", J(R"({"at":"t"})")), std::nullopt},
    });
    // A whole number in the JSON must also be accepted for this floating-point field: 85 is read
    // as 85.0.
    EXPECT_EQ(decoded<TrainerRideDetailOut>(with(detail, "/tss", 85)).tss, 85.0);
}

TEST(TrainerRideDistanceOut, DistanceCases)
{
    // `device_s` takes whole numbers only: 12 passes, while 12.5 refuses the record rather than
    // being rounded.
    checkCases<TrainerRideDistanceOut>({
        {"two required keys", distance, distance},
        {"without distance_m", without(distance, "/distance_m"), std::nullopt},
        {"without source", without(distance, "/source"), std::nullopt},
        {"fractional device seconds", with(distance, "/device_s", 12.5), std::nullopt},
        {"whole device seconds", with(distance, "/device_s", 12), with(distance, "/device_s", 12)},
        {"road null", with(distance, "/road", nullptr), distance},
        {"a complete road", with(distance, "/road", fullRoad()), with(distance, "/road", fullRoad())},
        {"a road without method", with(distance, "/road", without(fullRoad(), "/method")), std::nullopt},
        {"a road value with a date", with(distance, "/road", with(fullRoad(), "/crr/date", "2024-01-01")),
         with(distance, "/road", with(fullRoad(), "/crr/date", "2024-01-01"))},
    });
    EXPECT_EQ(decoded<TrainerRideDistanceOut>(with(distance, "/device_s", 12)).device_s, 12);
}

TEST(TrainerRideRoomOut, RoomRiderAndUploadCases)
{
    const Json room = J(R"({"code":"ABC","id":"room1","riders":[],"title":"Martes"})");
    checkCases<TrainerRideRoomOut>({{"no riders", room, room}});
    checkCases<TrainerRoomRiderOut>({
        {"name null", J(R"({"athlete_id":"x","name":null})"), J(R"({"athlete_id":"x"})")},
        {"without name", J(R"({"athlete_id":"x"})"), J(R"({"athlete_id":"x"})")},
    });
    checkCases<StravaUploadOut>({{"only state", J(R"({"state":"whatever"})"), J(R"({"state":"whatever"})")}});

    const Json ana = J(R"({"athlete_id":"a","name":"Ana"})");
    const Json bea = J(R"({"athlete_id":"b"})");
    // The order of riders counts in equality, so the same two riders swapped make a different
    // room.
    EXPECT_NE(decoded<TrainerRideRoomOut>(with(room, "/riders", Json::array({ana, bea}))),
              decoded<TrainerRideRoomOut>(with(room, "/riders", Json::array({bea, ana}))));
}

} // namespace
} // namespace taldo::api
