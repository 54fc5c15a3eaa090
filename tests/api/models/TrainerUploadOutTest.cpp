/*
 * Checks the JSON forms of the upload answer, the signed-in identity and the health report. They
 * share the table scheme of input against rewritten JSON, where std::nullopt stands for a refused
 * input.
 */
#include "api/models/TrainerUploadOut.h"

#include "RecordCases.h"
#include "api/models/Health.h"
#include "api/models/Me.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json uploadActivity = J(R"({"duplicates":[],"duration_s":60,"findings":[],"id":"act-9","indoor":true,
  "ingest":{"devices":[],"imported_at":"t"},"laps":[],"source":"trainer","sport":"ride","start_time":"t",
  "sync":"s","tss_from":[]})");

TEST(TrainerUploadOut, CodingCases)
{
    // The smallest valid answer: one object whose single key holds the activity.
    const Json only = Json{{"activity", uploadActivity}};
    // A null identifier and unknown keys vanish on writing, so those rows expect `only` again. The
    // required activity may be neither null nor incomplete.
    checkCases<TrainerUploadOut>({
        {"only the activity", only, only},
        {"planned_id null", with(only, "/planned_id", nullptr), only},
        {"an identifier", with(only, "/protocol_id", "ftp20"), with(only, "/protocol_id", "ftp20")},
        {"without activity", J(R"({"planned_id":"p"})"), std::nullopt},
        {"activity null", J(R"({"activity":null})"), std::nullopt},
        {"an activity without id", with(only, "/activity", without(uploadActivity, "/id")), std::nullopt},
        {"extra keys", with(with(only, "/status", "created"), "/warnings", Json::array()), only},
    });
    // A null optional beside the activity must not disturb the nested record, whose id is still
    // read.
    EXPECT_EQ(decoded<TrainerUploadOut>(with(only, "/library_id", nullptr)).activity.id, "act-9");
}

TEST(MeAndHealth, CodingCases)
{
    checkCases<Me>({
        {"both keys", J(R"({"athlete_id":"a","role":"athlete"})"),
         J(R"({"athlete_id":"a","role":"athlete"})")},
        {"without role", J(R"({"athlete_id":"a"})"), std::nullopt},
        {"null athlete", J(R"({"athlete_id":null,"role":"x"})"), std::nullopt},
    });
    const Json health = J(R"({"schema_hash":"ab12","status":"degraded"})");
    // Null and missing versions give the same output, without the key, so a reader of the
    // rewritten JSON cannot tell them apart.
    checkCases<Health>({
        {"version null", with(health, "/version", nullptr), health},
        {"version missing", health, health},
        {"version present", with(health, "/version", "1.2"), with(health, "/version", "1.2")},
    });
}

} // namespace
} // namespace taldo::api
