/*
 * Checks the JSON form of the trainer's session list and of the done state nested in a session.
 * Table rows cover reading and writing back, then a done state built in C++ is encoded, and last
 * two decoded sessions are compared. The two shared constants are the smallest valid objects used
 * here, and the rows remove or add keys on copies of them.
 */
#include "api/models/TrainerSessionsOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json trainerSession = J(R"({"date":"2024-03-05","id":"p1","key":false,"source":"tp","structured":true})");
const Json trainerDone = J(R"({"activity_id":"a1","on_trainer":true,"source":"trainer","status":"done"})");

TEST(TrainerSessionsOut, CodingCases)
{
    const Json list = J(R"({"items":[],"today":"2024-03-05"})");
    // A broken done state refuses the whole list, whereas a null one counts as absent and leaves
    // the session as it was without the key.
    checkCases<TrainerSessionsOut>({
        {"an empty list is written back", list, list},
        {"an item without key", with(list, "/items", Json::array({without(trainerSession, "/key")})), std::nullopt},
        {"an item without structured", with(list, "/items", Json::array({without(trainerSession, "/structured")})),
         std::nullopt},
        {"done without on_trainer",
         with(list, "/items", Json::array({with(trainerSession, "/done", without(trainerDone, "/on_trainer"))})),
         std::nullopt},
        {"done without status",
         with(list, "/items", Json::array({with(trainerSession, "/done", without(trainerDone, "/status"))})), std::nullopt},
        {"done null is no done state", with(list, "/items", Json::array({with(trainerSession, "/done", nullptr)})),
         with(list, "/items", Json::array({trainerSession}))},
    });
}

TEST(TrainerSessionsOut, ADoneStateBuiltLocally)
{
    TrainerDoneOut built{.activity_id = "a1", .on_trainer = true, .source = "trainer", .status = "done"};
    // Optional members left unset must not appear as nulls, or this would differ from the four-key
    // constant.
    EXPECT_EQ(core::json::encode(built), trainerDone);
    built.duration_s = 3600;
    // Comparing text also fixes the key order: `duration_s` was set last but is written second, in
    // alphabetical place.
    EXPECT_EQ(
        core::json::encodeText(built),
        R"({"activity_id":"a1","duration_s":3600,"on_trainer":true,"source":"trainer","status":"done"})");
}

TEST(TrainerSessionsOut, SessionsDifferingOnlyInDoneTssAreNotEqual)
{
    auto a = decoded<TrainerSessionOut>(with(trainerSession, "/done", with(trainerDone, "/tss", 80)));
    auto b = decoded<TrainerSessionOut>(with(trainerSession, "/done", with(trainerDone, "/tss", 81)));
    EXPECT_NE(a, b);
    // Levelling the one differing value and comparing again proves that `tss` alone caused the
    // inequality.
    b.done->tss = 80;
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace taldo::api
