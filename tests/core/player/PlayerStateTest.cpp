/*
 * Checks how a ride is stored and taken up again: the JSON form of PlayerState and PlayerSnapshot,
 * and the SessionPlayer built from a snapshot. The restore tests play a ride, take its snapshot,
 * hand it to a new player with the same steps and compare the outcome. The constructor is given no
 * clock time, so the start of the pause after a running ride has to come out of the snapshot
 * itself. A ride restored mid-way stays paused until resume() is called, and from then on must
 * behave as if it had never been interrupted.
 */
#include "RideScript.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace taldo::core {
namespace {

using namespace testing;

// Passing these parameters turns on the virtual road, which supplies speed and distance when the
// readings carry no speed.
const RoadParams kRoad{74, 0.358, 0.00527, 0.976, 1.2041};

TEST(PlayerState, FreshStateOmitsAbsentKeys)
{
    SessionPlayer p({freeStep(0, std::nullopt)}, LiveRules::defaults(), std::nullopt);
    const auto j = json::encode(p.state());
    EXPECT_FALSE(j.contains("stepLength"));
    EXPECT_FALSE(j.contains("target"));
    EXPECT_FALSE(j.contains("setpoint"));
    // Eleven keys are the nine required ones plus lap and lapElapsed; an absent optional is left
    // out, not written as null.
    EXPECT_EQ(j.size(), 11u);
    EXPECT_EQ(j.at("status"), "ready");
    EXPECT_EQ(json::decode<PlayerState>(j), p.state());
}

TEST(PlayerState, StatusNamesAreExact)
{
    for (const char *name : {"ready", "running", "paused", "autopaused", "done"}) {
        auto j = json::encode(PlayerState{});
        j["status"] = name;
        EXPECT_EQ(toString(json::decode<PlayerState>(j).status), name);
    }
    auto j = json::encode(PlayerState{});
    j["status"] = "Running";
    EXPECT_THROW(json::decode<PlayerState>(j), json::DecodeError);
}

TEST(PlayerState, RequiredAndOptionalKeys)
{
    for (const char *key : {"status", "step", "stepElapsed", "elapsed", "intensityPct", "offsetW", "spiral",
                            "stepPowerSum", "stepPowerN"}) {
        auto j = json::encode(PlayerState{});
        j.erase(key);
        EXPECT_THROW(json::decode<PlayerState>(j), json::DecodeError) << key;
    }
    auto j = json::encode(PlayerState{});
    // These two keys may be missing and decode to 0, a lap number that restoring replaces with one
    // worked out from the stored laps.
    j.erase("lap");
    j.erase("lapElapsed");
    const auto state = json::decode<PlayerState>(j);
    EXPECT_EQ(state.lap, 0);
    EXPECT_EQ(state.lapElapsed, 0);
}

TEST(PlayerSnapshot, JsonNeedsAllFourKeys)
{
    Ride ride({ergStep(0, 5, 200), freeStep(1, std::nullopt)}, LiveRules::defaults(), kRoad);
    // Eight seconds run past the end of the 5-second step, which closes a lap, and the pause below
    // adds an entry, so no list is empty in the round trip.
    ride.seconds(8, riding(200));
    ride.player.pause(ride.t);
    ride.player.resume(ride.t + 3000);
    const auto snap = ride.player.snapshot();
    EXPECT_EQ(json::decodeText<PlayerSnapshot>(json::encodeText(snap)), snap);
    for (const char *key : {"state", "samples", "laps", "pauses"}) {
        auto j = json::encode(snap);
        j.erase(key);
        EXPECT_THROW(json::decode<PlayerSnapshot>(j), json::DecodeError) << key;
    }
}

TEST(Restore, StateWithoutLapCountsTheRestoredLaps)
{
    Ride ride({ergStep(0, 5, 200), ergStep(1, 5, 200), ergStep(2, 60, 200)});
    ride.seconds(12, riding(200));
    auto snap = ride.player.snapshot();
    ASSERT_EQ(snap.laps.size(), 2u);
    // 0 is what a state without lap keys decodes to; the number is rebuilt as the closed laps plus
    // the open one, 2 + 1 = 3.
    snap.state.lap = 0;
    snap.state.lapElapsed = 0;
    SessionPlayer restored(ride.player.steps(), LiveRules::defaults(), std::nullopt, snap);
    EXPECT_EQ(restored.state().lap, 3);
}

TEST(Restore, RunningRideComesBackPaused)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.seconds(30, riding(200));
    const auto snap = ride.player.snapshot();
    SessionPlayer restored(ride.player.steps(), LiveRules::defaults(), std::nullopt, snap);
    EXPECT_EQ(restored.state().status, PlayerStatus::paused);
    EXPECT_EQ(restored.state().target, 200);
    EXPECT_TRUE(restored.tick(kT0 + 100'000, riding(200)).empty());
    restored.resume(kT0 + 100'000);
    // The 30 recorded seconds start at kT0 to kT0 + 29,000, so the pause begins where the last of
    // them ends.
    EXPECT_EQ(restored.pauses(), (std::vector<Pause>{{kT0 + 30'000, kT0 + 100'000}}));
}

TEST(Restore, PausedRideKeepsItsPauseStart)
{
    Ride ride({ergStep(0, 600, 200)});
    ride.seconds(30, riding(200));
    ride.player.pause(ride.t);
    SessionPlayer restored(ride.player.steps(), LiveRules::defaults(), std::nullopt, ride.player.snapshot());
    EXPECT_EQ(restored.state().status, PlayerStatus::paused);
    restored.resume(kT0 + 200'000);
    EXPECT_EQ(restored.pauses(), (std::vector<Pause>{{kT0 + 30'000, kT0 + 200'000}}));
}

TEST(Restore, AutopausedRideComesBackPaused)
{
    Ride ride({freeStep(0, std::nullopt)});
    ride.seconds(20, riding(150));
    ride.seconds(5, stopped());
    ASSERT_EQ(ride.state().status, PlayerStatus::autopaused);
    SessionPlayer restored(ride.player.steps(), LiveRules::defaults(), std::nullopt, ride.player.snapshot());
    EXPECT_EQ(restored.state().status, PlayerStatus::paused);
    // Paused, not auto-paused: pedalling alone does not resume it.
    EXPECT_TRUE(restored.tick(ride.t, riding(150)).empty());
    restored.resume(ride.t);
    EXPECT_EQ(restored.pauses(), (std::vector<Pause>{{kT0 + 20'000, ride.t}}));
}

TEST(Restore, ReadyOrDoneStaysAsItWas)
{
    SessionPlayer fresh({ergStep(0, 60, 200)}, LiveRules::defaults(), std::nullopt);
    SessionPlayer ready({ergStep(0, 60, 200)}, LiveRules::defaults(), std::nullopt, fresh.snapshot());
    EXPECT_EQ(ready.state(), fresh.state());

    Ride ride({ergStep(0, 60, 200)});
    ride.seconds(10, riding(200));
    ride.player.finish(ride.t);
    SessionPlayer done({ergStep(0, 60, 200)}, LiveRules::defaults(), std::nullopt, ride.player.snapshot());
    EXPECT_EQ(done.state().status, PlayerStatus::done);
    // The stored target gives way to the step's own.
    EXPECT_EQ(done.state().target, 200);
}

TEST(Restore, TakesDistanceFromTheLastSampleThatHasOne)
{
    Ride ride({freeStep(0, std::nullopt)});
    Reading r = riding(150);
    r.speed_ms = 8.25;
    ride.seconds(4, r);
    ride.seconds(2, riding(150));
    SessionPlayer restored(ride.player.steps(), LiveRules::defaults(), std::nullopt, ride.player.snapshot());
    // 4 × 8.25 = 33 m. The last two samples have no speed and so no distance; looking at the final
    // sample alone would lose the 33 m.
    EXPECT_EQ(restored.distance_m(), 33);
    restored.resume(ride.t);
    restored.tick(ride.t, r);
    EXPECT_EQ(restored.samples().back().distance_m, 41.25);
}

TEST(Restore, ReplaysTheVirtualRoad)
{
    Ride ride({freeStep(0, std::nullopt)}, LiveRules::defaults(), kRoad);
    ride.seconds(20, riding(220));
    auto snap = ride.player.snapshot();
    // Stored road values are recomputed, not trusted.
    for (auto &s : snap.samples) {
        // Values far from the real ones make the comparison below fail if the stored speed or
        // distance is used.
        s.speed_ms = 99;
        s.distance_m = 1;
    }
    SessionPlayer restored(ride.player.steps(), LiveRules::defaults(), kRoad, snap);
    EXPECT_EQ(restored.samples(), ride.player.samples());
    EXPECT_EQ(restored.distance_m(), ride.player.distance_m());
    EXPECT_EQ(restored.roadSpeed_ms(), ride.player.roadSpeed_ms());
}

// A ride stored mid-way and rebuilt from its JSON plays on exactly like the
// ride that never stopped, given the same pause, commands and readings.
TEST(Restore, GivesTheSameFutureAsTheUninterruptedRide)
{
    auto work = ergStep(1, 120, 250);
    // Here only this step is given cadence bounds, so the stretch at 50 rpm from second 130 can
    // raise a cadence alert and the one from second 20 cannot.
    work.cadence_lo = 85;
    work.cadence_hi = 100;
    const std::vector<ProgramStep> steps{ergStep(0, 60, 150), work, rampStep(2, 90, 150, 330), freeStep(3, 60)};

    // The reading depends on the second alone, so both players get the same input. Second 10, for
    // example, gives 140 + 370 % 160 = 190 W and 88 + 70 % 10 = 88 rpm.
    auto reading = [](std::int64_t second) {
        Reading r;
        r.power_w = 140 + (second * 37) % 160;
        r.cadence_rpm = 88 + (second * 7) % 10;
        if ((second >= 20 && second < 25) || (second >= 130 && second < 140)) // spiral and cadence alerts
            r.cadence_rpm = 50;
        r.hr_bpm = 120 + second % 50;
        if (second % 7 == 0)
            r.power_w.reset();
        if (second % 11 == 0)
            r.speed_ms = 9.5;
        if (second >= 200 && second < 210) // a stop that auto-pauses
            r = stopped();
        return r;
    };
    auto playSeconds = [&](SessionPlayer &p, std::int64_t &t, std::int64_t from, std::int64_t to,
                           std::vector<Notice> &notices) {
        // t is a reference, so afterwards the caller's clock stands at the next second to play.
        // Each command follows the tick of its second. Those at 30 and 100 come before the
        // interruption at 120 and reach the restored player only through the snapshot; the one at
        // 150 is given to both players.
        for (std::int64_t s = from; s < to; ++s, t += 1000) {
            for (auto &n : p.tick(t, reading(s)))
                notices.push_back(n);
            if (s == 30)
                p.bumpIntensity(1);
            if (s == 100)
                p.extend();
            if (s == 150)
                p.bumpWatts(2);
        }
    };

    std::vector<Notice> straightNotices, restoredNotices;
    SessionPlayer straight(steps, LiveRules::defaults(), kRoad);
    std::int64_t t = kT0;
    straight.start(t);
    playSeconds(straight, t, 0, 120, straightNotices);
    // The interruption: the ride was running and is taken up paused.
    const auto text = json::encodeText(straight.snapshot());
    const auto resumeAt = t + 45'000;
    // The snapshot was taken before this pause, so the restored player has to arrive at the same
    // pause start, t, by itself.
    straight.pause(t);
    straight.resume(resumeAt);

    SessionPlayer restored(steps, LiveRules::defaults(), kRoad, json::decodeText<PlayerSnapshot>(text));
    restored.resume(resumeAt);
    EXPECT_EQ(restored.snapshot(), straight.snapshot());

    std::int64_t t2 = resumeAt;
    t = resumeAt;
    playSeconds(straight, t, 120, 400, straightNotices);
    playSeconds(restored, t2, 120, 400, restoredNotices);
    straight.finish(t);
    restored.finish(t2);

    EXPECT_EQ(restored.snapshot(), straight.snapshot());
    // What the restored player said from the resume on is what the straight one said.
    ASSERT_GE(straightNotices.size(), restoredNotices.size());
    // The straight list also holds the notices of the first 120 seconds, so the two are compared
    // from the back. This form of std::equal does not check the length of the second range, hence
    // the size check before it.
    EXPECT_TRUE(std::equal(restoredNotices.rbegin(), restoredNotices.rend(), straightNotices.rbegin()));
    EXPECT_EQ(std::count(straightNotices.begin(), straightNotices.end(), Notice::spiralOn()), 2);
    EXPECT_EQ(std::count(straightNotices.begin(), straightNotices.end(), Notice::cadenceBack()), 1);
    EXPECT_GE(straight.laps().size(), 4u);
    // One pause is the 45-second interruption, the other the stop from second 200.
    EXPECT_EQ(straight.pauses().size(), 2u);
}

TEST(Reading, EmptyReadingHasNothing)
{
    const Reading r;
    EXPECT_FALSE(r.power_w || r.cadence_rpm || r.hr_bpm || r.speed_ms || r.power_by || r.cadence_by || r.hr_by ||
                 r.core_c || r.skin_c || r.hsi || r.room_c || r.src);
    EXPECT_EQ(r, Reading{});
}

TEST(Notice, EqualityComparesCaseThenPayload)
{
    EXPECT_NE(Notice::cadenceLow(85, std::nullopt), Notice::cadenceLow(85, 95));
    EXPECT_NE(Notice::cadenceLow(85, std::nullopt), Notice::cadenceHigh(85, std::nullopt));
    EXPECT_EQ(Notice::step(3), Notice::step(3));
    // Same payload, different case. The ride tests compare whole lists of notices and could not
    // tell these two apart if equality looked at the payload alone.
    EXPECT_NE(Notice::step(3), Notice::rampFailed(3));
    EXPECT_NE(Notice::step(3), Notice::step(4));
    EXPECT_EQ(Notice::spiralOn(), Notice::spiralOn());
    EXPECT_NE(Notice::resume(), Notice::trainerLost());
}

} // namespace
} // namespace taldo::core
