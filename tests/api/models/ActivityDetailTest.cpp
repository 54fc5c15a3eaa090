/*
 * Checks that an activity record decodes from JSON and encodes back to the expected JSON. The
 * fixtures hold small accepted records, and with and without derive a changed copy for a case, so
 * the shared constants stay untouched. A coding case gives a name, an input and the expected
 * re-encoding, with nullopt where decoding must be refused. For an optional key, null reads as
 * absent and is not written back, while an empty list is kept as an empty list.
 */
#include "api/models/ActivityDetail.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json minimal = J(R"({"duplicates":[],"duration_s":3600,"findings":[],"id":"act-1","indoor":true,
  "ingest":{"devices":[],"imported_at":"2024-03-01T10:00:00Z"},"laps":[],"source":"fit","sport":"ride",
  "start_time":"2024-03-01T09:00:00Z","sync":"synced","tss_from":[]})");

const Json lap = J(R"({"idx":1,"start_s":0,"trigger":"manual"})");
const Json note = J(R"({"activity_id":"act-1","carried":false,"coach":true,"source":"coach","text":"Bien"})");

TEST(ActivityDetail, TheTwelveRequiredKeysAloneDecodeAndEncodeBack)
{
    const auto detail = decoded<ActivityDetail>(minimal);
    EXPECT_EQ(detail.id, "act-1");
    EXPECT_EQ(detail.duration_s, 3600.0);
    EXPECT_FALSE(detail.distance_m);
    EXPECT_FALSE(detail.notes);
    EXPECT_EQ(core::json::encode(detail), minimal);
    // The count also guards the fixture: an optional key added to minimal could still survive the
    // round trip above, but the size would become 13.
    EXPECT_EQ(core::json::encode(detail).size(), 12u);
}

TEST(ActivityDetail, EveryRequiredKeyIsRequiredEvenWithAllOptionalsPresent)
{
    // The optional values set below must stay valid, because a bad one would make both throws pass
    // whatever happens to the required key.
    Json full = minimal;
    full["distance_m"] = 42000;
    full["notes"] = Json::array({note});
    full["photos_n"] = 0;
    full["name"] = "Rodillo";
    for (const auto &key : {"duplicates", "duration_s", "findings", "id", "indoor", "ingest", "laps",
                            "source", "sport", "start_time", "sync", "tss_from"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(decoded<ActivityDetail>(without(full, std::string("/") + key)), core::json::DecodeError);
        // Null is no substitute for a required value, although the same null on the optional
        // /notes is accepted as absent.
        EXPECT_THROW(decoded<ActivityDetail>(with(full, std::string("/") + key, nullptr)),
                     core::json::DecodeError);
    }
}

TEST(ActivityDetail, CodingCases)
{
    const Json withLaps = with(minimal, "/laps", Json::array({lap}));
    // Values are not converted between types: the text "3600" is refused for duration_s, 1 for
    // indoor and 12 for id. A fraction is refused where a count is expected, so photos_n takes 3
    // but not 3.5. The lap case puts a good lap before the bad one to show that one bad element
    // fails the whole record.
    checkCases<ActivityDetail>({
        {"notes null is absent", with(minimal, "/notes", nullptr), minimal},
        {"notes empty stays empty", with(minimal, "/notes", Json::array()),
         with(minimal, "/notes", Json::array())},
        {"photos empty stays empty", with(minimal, "/photos", Json::array()),
         with(minimal, "/photos", Json::array())},
        {"a whole distance", with(minimal, "/distance_m", 42000), with(minimal, "/distance_m", 42000)},
        {"photos_n whole", with(minimal, "/photos_n", 3), with(minimal, "/photos_n", 3)},
        {"photos_n with a fraction", with(minimal, "/photos_n", 3.5), std::nullopt},
        {"feeling_from without source", with(minimal, "/feeling_from", J(R"({"activity_id":"a0"})")),
         std::nullopt},
        {"feeling_from complete",
         with(minimal, "/feeling_from", J(R"({"activity_id":"a0","source":"reloj"})")),
         with(minimal, "/feeling_from", J(R"({"activity_id":"a0","source":"reloj"})"))},
        {"a note without at", with(minimal, "/notes", Json::array({note})),
         with(minimal, "/notes", Json::array({note}))},
        {"a note without coach", with(minimal, "/notes", Json::array({without(note, "/coach")})),
         std::nullopt},
        {"a lap without trigger", with(minimal, "/laps", Json::array({lap, without(lap, "/trigger")})),
         std::nullopt},
        {"an unknown key is dropped", with(withLaps, "/extra", J(R"({"x":1})")), withLaps},
        {"a text where a number belongs", with(minimal, "/duration_s", "3600"), std::nullopt},
        {"a number where a boolean belongs", with(minimal, "/indoor", 1), std::nullopt},
        {"a number where a text belongs", with(minimal, "/id", 12), std::nullopt},
        {"not an object", Json::array({minimal}), std::nullopt},
    });
}

TEST(ActivityDetail, ASessionNoteWithoutAtHasFiveKeys)
{
    const auto n = decoded<SessionNote>(note);
    EXPECT_FALSE(n.at);
    // The fixture's five keys come back without a sixth: the unset time must be left out, not
    // written as null.
    EXPECT_EQ(core::json::encode(n).size(), 5u);
}

TEST(ActivityDetail, LapOrderCounts)
{
    // Both lists hold the same two laps, so the order is the one thing that can make the records
    // differ.
    const Json second = with(lap, "/idx", 2);
    EXPECT_NE(decoded<ActivityDetail>(with(minimal, "/laps", Json::array({lap, second}))),
              decoded<ActivityDetail>(with(minimal, "/laps", Json::array({second, lap}))));
}

TEST(ActivityDetail, AFailureNamesTheKeyPath)
{
    try {
        decoded<ActivityDetail>(with(minimal, "/laps", Json::array({lap, without(lap, "/trigger")})));
        // Without this, a decode that wrongly succeeded would skip the handler and the test would
        // pass having checked nothing.
        FAIL() << "decoded";
    } catch (const core::json::DecodeError &e) {
        // List positions in the path count from zero, so the second lap, the one that lost its
        // trigger, is laps[1].
        EXPECT_EQ(e.path(), "laps[1].trigger");
    }
    try {
        // Here the key is present with the wrong type, and the path must still lead through an
        // object, a list and an object again.
        decoded<ActivityDetail>(with(minimal, "/ingest/devices", J(R"([{"product":7}])")));
        FAIL() << "decoded";
    } catch (const core::json::DecodeError &e) {
        EXPECT_EQ(e.path(), "ingest.devices[0].product");
    }
}

} // namespace
} // namespace taldo::api
