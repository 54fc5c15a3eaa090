/*
 * Checks the two clocks behind Clock. ManualClock moves when advance() is called and resumes the
 * sleeps that fall due on the way, in deadline order, which lets the tests state exact traces.
 * RealClock is checked only for plausible readings, a deadline already passed and a cancelled
 * sleep, so no test waits for long.
 */
#include "runtime/ManualClock.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace taldo::runtime;

namespace {

// Collects what the sleepers report, in the order they resume. It is declared before the tasks in
// each test because a suspended sleeper still refers to it.
struct Trace {
    std::vector<std::string> entries;
    // The name and the stop token are taken by value: the coroutine lives on after the call's
    // temporary arguments are gone. The clock is a reference and must outlive the task.
    QCoro::Task<void> sleeper(Clock &clock, std::string name, Duration after, std::stop_token stop = {})
    {
        try {
            co_await clock.sleep(after, stop);
            entries.push_back(name);
        } catch (const CancelledError &) {
            entries.push_back(name + " cancelled");
        }
    }
};

TEST(ManualClock, ResumesDueWaitsInDeadlineOrderAndTiesInCreationOrder)
{
    ManualClock clock;
    Trace trace;
    std::vector<QCoro::Task<void>> tasks;
    // Created out of deadline order on purpose, so that creation order alone cannot give the
    // expected trace. The two sleeps of 2s test the tie.
    tasks.push_back(trace.sleeper(clock, "c3", 3s));
    tasks.push_back(trace.sleeper(clock, "a1", 1s));
    tasks.push_back(trace.sleeper(clock, "b2-first", 2s));
    tasks.push_back(trace.sleeper(clock, "b2-second", 2s));
    tasks.push_back(trace.sleeper(clock, "d9", 9s));

    clock.advance(5s);

    EXPECT_EQ(trace.entries, (std::vector<std::string>{"a1", "b2-first", "b2-second", "c3"}));
    EXPECT_EQ(clock.pendingSleeps(), 1u);
    // Brings the total to 5 + 4 = 9 seconds, exactly the last deadline.
    clock.advance(4s);
    EXPECT_EQ(trace.entries.back(), "d9");
}

TEST(ManualClock, NothingHappensBeforeTheDeadlineAndOneThingAtIt)
{
    ManualClock clock;
    Trace trace;
    auto task = trace.sleeper(clock, "due", 5s);

    clock.advance(4999ms);
    EXPECT_TRUE(trace.entries.empty());
    clock.advance(1ms);
    EXPECT_EQ(trace.entries, std::vector<std::string>{"due"});
    EXPECT_TRUE(task.isReady());
}

TEST(ManualClock, AResumedWaitSeesItsOwnDeadlineAsNow)
{
    // Starting at 100s rather than zero shows that sleeps count from the current time: 100 + 1.5
    // gives 101.5, then 103 and 104.5.
    ManualClock clock(ManualClock::kDefaultWall, MonotonicTime(100s));
    std::vector<MonotonicTime> seen;
    std::vector<double> wallSeen;
    auto loop = [&]() -> QCoro::Task<void> {
        for (int i = 0; i < 3; ++i) {
            co_await clock.sleep(1500ms);
            seen.push_back(clock.now());
            wallSeen.push_back(clock.wall() - ManualClock::kDefaultWall);
        }
    };
    auto task = loop();

    // One advance carries all three sleeps, though each is started only when the one before it
    // ends. While a sleeper runs, the clock shows that sleeper's deadline; at the end it shows the
    // full 110s.
    clock.advance(10s);

    EXPECT_EQ(seen, (std::vector<MonotonicTime>{MonotonicTime(101500ms), MonotonicTime(103s),
                                                MonotonicTime(104500ms)}));
    EXPECT_EQ(wallSeen, (std::vector<double>{1.5, 3.0, 4.5}));
    EXPECT_EQ(clock.now(), MonotonicTime(110s));
}

TEST(ManualClock, AWaitScheduledByAResumedWaitRunsInTheSameStepWhenDue)
{
    ManualClock clock;
    std::vector<std::string> trace;
    auto chain = [&]() -> QCoro::Task<void> {
        co_await clock.sleep(1s);
        trace.push_back("first");
        co_await clock.sleep(0s); // due now: no suspension
        trace.push_back("due now");
        // Passes a point in time instead of a duration, which selects the overload that sleeps
        // until a deadline.
        co_await clock.sleep(clock.now()); // deadline already reached
        trace.push_back("deadline reached");
        co_await clock.sleep(1s); // due within the same advance
        trace.push_back("second");
        co_await clock.sleep(5s); // beyond it
        trace.push_back("third");
    };
    auto other = [&]() -> QCoro::Task<void> {
        co_await clock.sleep(2s);
        trace.push_back("other at 2s");
    };
    auto a = chain();
    auto b = other();

    clock.advance(2s);

    // "second" was made after "other at 2s", with the same deadline.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "due now", "deadline reached", "other at 2s", "second"}));
    EXPECT_FALSE(a.isReady());
    // The last sleep began at 2s and lasts 5s, so it is due at 7s, which this advance just
    // reaches.
    clock.advance(5s);
    EXPECT_EQ(trace.back(), "third");
}

TEST(ManualClock, CancellingASleepEndsItWithTheCancellationError)
{
    ManualClock clock;
    Trace trace;
    std::stop_source source;
    auto task = trace.sleeper(clock, "sleep", 10s, source.get_token());
    EXPECT_EQ(clock.pendingSleeps(), 1u);

    source.request_stop();
    clock.advance(0s); // runs what the stop request queued

    EXPECT_EQ(trace.entries, std::vector<std::string>{"sleep cancelled"});
    EXPECT_EQ(clock.pendingSleeps(), 0u);
    // Going past the original 10s deadline shows that the cancelled sleep does not resume a second
    // time.
    clock.advance(20s);
    EXPECT_EQ(trace.entries.size(), 1u);
}

TEST(ManualClock, ASleepStartedAfterTheStopRequestFailsAtOnce)
{
    ManualClock clock;
    Trace trace;
    std::stop_source source;
    source.request_stop();
    // A sleep of 0s would otherwise complete at once, so this shows that the stop request is
    // checked first. No advance is needed for the error.
    auto task = trace.sleeper(clock, "sleep", 0s, source.get_token());
    EXPECT_EQ(trace.entries, std::vector<std::string>{"sleep cancelled"});
}

TEST(ManualClock, WallTimeJumpsAloneAndMovesWithAdvance)
{
    ManualClock clock(taldo::core::Instant::fromUnixSeconds(1000.0), MonotonicTime(5s));
    clock.advance(1500ms);
    EXPECT_DOUBLE_EQ(clock.wall().unixSeconds(), 1001.5);
    // Setting the wall clock back must leave the monotonic time alone: that still reads 5 + 1.5 =
    // 6.5 seconds.
    clock.setWall(taldo::core::Instant::fromUnixSeconds(50.0));
    EXPECT_DOUBLE_EQ(clock.wall().unixSeconds(), 50.0);
    EXPECT_EQ(clock.now(), MonotonicTime(6500ms));
}

TEST(RealClock, ReadsBootTimeAndWallTime)
{
    RealClock clock;
    auto first = clock.now();
    EXPECT_GT(first.time_since_epoch().count(), 0);
    // Compared with "at least", since two readings in a row may be equal.
    EXPECT_GE(clock.now(), first);
    EXPECT_GT(clock.wall().unixSeconds(), 1.7e9);
}

TEST(RealClock, APassedDeadlineEndsAtOnceAndAStopEndsALongSleep)
{
    RealClock clock;
    auto passed = clock.sleep(clock.now() - 1s);
    // Ready straight after the call, without any event loop having run.
    EXPECT_TRUE(passed.isReady());

    std::stop_source source;
    bool cancelled = false;
    auto longSleep = [&]() -> QCoro::Task<void> {
        try {
            co_await clock.sleep(1h, source.get_token());
        } catch (const CancelledError &) {
            cancelled = true;
        }
    };
    // The call runs as far as the sleep, so the stop below meets a wait in progress and syncWait
    // returns long before the hour is over.
    auto task = longSleep();
    source.request_stop();
    syncWait(task);
    EXPECT_TRUE(cancelled);
}

} // namespace
