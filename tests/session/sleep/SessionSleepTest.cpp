/*
 * Runs a real ride core against a fake logind through one sleep and wake. The observer must take
 * its inhibitor before the sleep signal, since that is what makes the system wait for the pause.
 * The journal is then read back from disk, not from memory, to show the pause was written. After
 * the wake the inhibitor is held again and the time slept is recorded as a clock jump.
 */
#include "session/SleepObserver.h"

#include "FakeLogind.h"
#include "session/ride/RideFixture.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

using namespace session::testing;

// A ride over the fake logind, as the ride host attaches one.
TEST(SessionSleepObserver, TheRideIsPausedAndSyncedBeforeTheSystemSleeps)
{
    FakeLogind logind;
    SleepSignals sleepSignals(logind.bus());
    RideFixture f;
    f.open();
    f.core->start(f.now());
    f.ticks(3);
    auto observer = std::make_unique<SleepObserver>(SessionCore::sleepHooks(f.core), logind.bus());
    ASSERT_TRUE(waitFor([&] { return observer->holdsInhibitor(); }));
    EXPECT_EQ(logind.inhibitors().size(), 1u);

    logind.emitPrepareForSleep(true);
    ASSERT_TRUE(sleepSignals.waitForCount(1));
    ASSERT_TRUE(waitFor([&] { return !observer->holdsInhibitor() && logind.inhibitors().empty(); }));
    // Let go only once the pause is on disk.
    EXPECT_EQ(f.snapshot().rideState, RideState::paused);
    const auto onDisk = transitions(store::JournalReader::read(f.journalPath()).events);
    EXPECT_EQ(onDisk.back(), std::make_pair(RideState::running, RideState::paused));

    f.clock->advance(10s);
    logind.emitPrepareForSleep(false);
    ASSERT_TRUE(sleepSignals.waitForCount(2));
    ASSERT_TRUE(waitFor([&] { return observer->holdsInhibitor(); }));
    EXPECT_EQ(logind.inhibitors().size(), 1u);
    EXPECT_TRUE(f.snapshot().clockJumped);
    const auto jumps = only<store::journal::ClockJump>(f.journal());
    ASSERT_EQ(jumps.size(), 1u);
    // The clock moved 10 s, and the recorded jump is 1 s shorter than that.
    EXPECT_EQ(jumps[0].deltaMs, 9000);

    observer.reset();
    f.settle();
}

} // namespace
} // namespace taldo::session
