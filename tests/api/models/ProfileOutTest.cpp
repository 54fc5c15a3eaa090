/*
 * Checks how a profile answer decodes, encodes and compares, down to the records nested in it. The
 * inputs are built from a minimal answer, a photo and an event, which are combined with JSON
 * pointers. One bad member deep inside, such as an avatar without its hash, has to fail the
 * decoding of the whole profile. Separate tests run through the required lists and the optional
 * scalars key by key, and the last one covers equality.
 */
#include "api/models/ProfileOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Every list is present but empty, including the three inside weight, because an absent list is an
// error. Photo, goal and the personal details are left out.
const Json profileAnswer = J(R"({"at":"2024-03-05T10:00:00Z","disciplines":[],"events":[],"privacy":"private",
                           "races":[],"searchable":false,"series":[],"units":"metric",
                           "weight":{"per_kg":[],"points":[],"recent":[]},"zones":[]})");
// The avatar is optional and missing here; cases that need one add it.
const Json profilePhoto =
    J(R"({"bw":false,"expires_at":"2024-03-06T10:00:00Z","path":"p/1.jpg","signed_path":"s/1.jpg"})");
// Serves both as the goal and as an element of events, each time with one key removed to provoke a
// failure.
const Json event = J(R"({"date":"2024-06-01","id":"e1","name":"Marcha","source":"athlete"})");

TEST(ProfileOut, DecodesAndEncodesByItsKeys)
{
    // Without sizes, so that the cases can tell an absent list from an empty one: each has to come
    // back as it was given.
    const Json avatar = J(R"({"base":"b","hash":"h"})");
    // Numbers are strict only where the field is an integer: an age of 34.5 and an avatar size of
    // 128.5 fail, while a height of 178.5 and a target time of 3600.5 survive the round trip.
    // Unknown keys are dropped at the top, in weight and in the goal alike.
    checkCases<ProfileOut>({
        {"only the required keys, lists empty", profileAnswer, profileAnswer},
        {"photo and goal null", with(with(profileAnswer, "/photo", nullptr), "/goal", nullptr), profileAnswer},
        {"a photo whose avatar lacks sizes", with(profileAnswer, "/photo", with(profilePhoto, "/avatar", avatar)),
         with(profileAnswer, "/photo", with(profilePhoto, "/avatar", avatar))},
        {"an avatar with empty sizes",
         with(profileAnswer, "/photo", with(profilePhoto, "/avatar", with(avatar, "/sizes", Json::array()))),
         with(profileAnswer, "/photo", with(profilePhoto, "/avatar", with(avatar, "/sizes", Json::array())))},
        {"a photo without signed_path", with(profileAnswer, "/photo", without(profilePhoto, "/signed_path")),
         std::nullopt},
        {"an avatar without hash", with(profileAnswer, "/photo", with(profilePhoto, "/avatar", J(R"({"base":"b"})"))),
         std::nullopt},
        {"a goal without source", with(profileAnswer, "/goal", without(event, "/source")), std::nullopt},
        {"an event without id", with(profileAnswer, "/events", Json::array({without(event, "/id")})), std::nullopt},
        {"a race without slug", with(profileAnswer, "/races", J(R"([{"date":"2024-06-01","name":"Marcha"}])")),
         std::nullopt},
        {"without weight", without(profileAnswer, "/weight"), std::nullopt},
        {"a fractional age", with(profileAnswer, "/age", 34.5), std::nullopt},
        {"a fractional avatar size",
         with(profileAnswer, "/photo", with(profilePhoto, "/avatar", with(avatar, "/sizes", J("[64,128.5]")))),
         std::nullopt},
        {"a fractional height and target time",
         with(with(profileAnswer, "/height_cm", 178.5), "/goal", with(event, "/target_time_s", 3600.5)),
         with(with(profileAnswer, "/height_cm", 178.5), "/goal", with(event, "/target_time_s", 3600.5))},
        {"searchable as 0", with(profileAnswer, "/searchable", 0), std::nullopt},
        {"bw as 1", with(profileAnswer, "/photo", with(profilePhoto, "/bw", 1)), std::nullopt},
        {"unknown keys at every level",
         with(with(with(profileAnswer, "/extra", 1), "/weight/extra", 2), "/goal", with(event, "/extra", 3)),
         with(profileAnswer, "/goal", event)},
    });
}

TEST(ProfileOut, EveryListIsRequired)
{
    // Each pass removes one list from a fresh copy, so a failure can only come from that key.
    for (const char *key : {"disciplines", "events", "races", "series", "zones"}) {
        // Adds the key to the failure message, which would otherwise look the same for each pass.
        SCOPED_TRACE(key);
        EXPECT_THROW(decoded<ProfileOut>(without(profileAnswer, std::string("/") + key)), core::json::DecodeError);
    }
}

TEST(ProfileOut, EveryOptionalTextAndNumberIsLeftOutWhenNull)
{
    // Works on a copy and adds the nine keys with plain member names, not JSON pointers; none of
    // them is in profileAnswer.
    Json nulls = profileAnswer;
    for (const char *key :
         {"age", "birth_date", "city", "first_name", "height_cm", "home_club", "last_name", "name", "slogan"})
        nulls[key] = nullptr;
    const auto value = decoded<ProfileOut>(nulls);
    EXPECT_EQ(value.name, std::nullopt);
    EXPECT_EQ(value.age, std::nullopt);
    // The two checks above look at name and age only; comparing the whole encoding shows that all
    // nine nulls are gone.
    EXPECT_EQ(core::json::encode(value), profileAnswer);
}

TEST(ProfileOut, ComparesListsInOrderAndSizesByPresence)
{
    // Two complete races, so that the comparison below differs in nothing but their order.
    const Json a = J(R"({"date":"2024-06-01","name":"A","slug":"a"})");
    const Json b = J(R"({"date":"2024-07-01","name":"B","slug":"b"})");
    EXPECT_NE(decoded<ProfileOut>(with(profileAnswer, "/races", Json::array({a, b}))),
              decoded<ProfileOut>(with(profileAnswer, "/races", Json::array({b, a}))));
    // The order counts for lists of plain texts too.
    EXPECT_NE(decoded<ProfileOut>(with(profileAnswer, "/disciplines", J(R"(["bike","run"])"))),
              decoded<ProfileOut>(with(profileAnswer, "/disciplines", J(R"(["run","bike"])"))));
    // A list that is present but empty is not equal to a missing one, in line with the round-trip
    // cases.
    EXPECT_NE(decoded<AvatarOut>(J(R"({"base":"b","hash":"h","sizes":[]})")),
              decoded<AvatarOut>(J(R"({"base":"b","hash":"h"})")));
}

} // namespace
} // namespace taldo::api
