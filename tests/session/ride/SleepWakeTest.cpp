/*
 * Drives a ride through sleep and wake by calling willSleep and wake(true) on the core and moving
 * the fixture's clock between them. The tests then read the snapshot, the journaled clock jumps
 * and the player's pauses to see that a running ride pauses, that the time away is recorded once,
 * and that a ready or finished ride is left alone.
 */
#include "RideFixture.h"

namespace taldo::session::testing {
namespace {

std::vector<std::int64_t> jumps(RideFixture &f)
{
    std::vector<std::int64_t> out;
    for (const auto &j : only<store::journal::ClockJump>(f.journal()))
        out.push_back(j.deltaMs);
    return out;
}

TEST(SessionSleep, SleepPausesOnlyARunningWorkout)
{
    RideFixture f;
    auto o = f.options(programOf("5' 200w"));
    o.pausePolicy = PausePolicy::safePower(50);
    f.open(std::move(o));
    f.core->willSleep();
    EXPECT_EQ(f.snapshot().version, 1u);
    EXPECT_EQ(f.snapshot().rideState, RideState::ready);
    f.core->wake(true);
    EXPECT_FALSE(f.snapshot().clockJumped); // not started
    f.core->start(f.now());
    f.tick();
    f.core->willSleep();
    EXPECT_EQ(f.snapshot().rideState, RideState::paused);
    EXPECT_EQ(f.commands().back(), "setPower(50)"); // decided again at once, past the rate limit
}

TEST(SessionSleep, AWakeRecordsALongGapOnceAndFlagsIt)
{
    struct Case {
        runtime::Duration asleep;
        std::vector<std::int64_t> journaled;
    };
    // A gap is journaled less the one second a tick normally covers: 10 s gives 9000. The 2.5 s
    // sleep journals nothing, yet still sets clockJumped.
    for (const auto &c : {Case{10s, {9000}}, Case{2500ms, {}}}) {
        RideFixture f;
        f.open();
        f.core->start(f.now());
        f.tick();
        f.core->willSleep();
        f.clock->advance(c.asleep);
        f.core->wake(true);
        EXPECT_TRUE(f.snapshot().clockJumped);
        f.tick(); // measured from the wake: no second jump
        EXPECT_EQ(jumps(f), c.journaled);
        f.core->start(f.now());
        EXPECT_FALSE(f.snapshot().clockJumped);
    }
}

TEST(SessionSleep, AWakeWithoutItsSleepPausesAtTheLastPlayedSecond)
{
    RideFixture f;
    f.open();
    f.core->start(f.now());
    f.ticks(2);
    f.clock->advance(20s);
    f.core->wake(true);
    EXPECT_EQ(f.snapshot().rideState, RideState::paused);
    f.clock->advance(1s);
    f.core->wake(true); // a second wake soon after: the full wake, but no new jump
    // 20 s after the last tick, less the expected second, is 19000.
    EXPECT_EQ(jumps(f), std::vector<std::int64_t>{19'000});
    f.core->start(f.now());
    // The last played second is wall0 + 2000, so the pause stops one second later, not at the
    // wake.
    EXPECT_EQ(f.core->player().pauses().front().stop, wall0 + 3000);
}

TEST(SessionSleep, AFinishedRideIgnoresSleepAndWake)
{
    RideFixture f;
    f.open();
    auto finish = f.core->finish();
    runtime::syncWait(std::move(finish));
    // Read after finish has been awaited, so that its own publications are not mistaken for a
    // reaction to sleep.
    const auto version = f.snapshot().version;
    f.core->willSleep();
    f.clock->advance(10s);
    f.core->wake(true);
    EXPECT_EQ(f.snapshot().version, version);
}

} // namespace
} // namespace taldo::session::testing
