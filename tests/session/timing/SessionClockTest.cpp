/*
 * Checks two session clocks. The manual one moves only when told and runs its handlers only on
 * request, while the real one, here placed over virtual time, runs a handler at whole multiples of
 * its period in wall time. Both keep wall and monotonic time apart, so the tests move one without
 * the other to imitate a corrected system clock. Handles differ between them: dropping one keeps a
 * manual handler but stops a real one.
 */
#include "session/ManualClock.h"
#include "session/RealClock.h"

#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

#include <vector>

namespace taldo::session {
namespace {

using namespace std::chrono_literals;

TEST(SessionManualClock, AdvanceMovesBothTimesWithMillisecondRounding)
{
    ManualClock clock(1000);
    const auto base = clock.now();
    // Each step is rounded by itself: 1000.6 ms adds 1001, giving 2001. The next 0.5 ms adds 1,
    // giving 2002, where rounding the running total of 2001.1 would have stayed at 2001. The 0.4
    // ms step adds nothing.
    clock.advance(1000600us);
    EXPECT_EQ(clock.wallMs(), 2001);
    EXPECT_EQ(clock.now() - base, 1000600us);
    clock.advance(500us); // half a millisecond rounds away from zero
    EXPECT_EQ(clock.wallMs(), 2002);
    clock.advance(400us);
    EXPECT_EQ(clock.wallMs(), 2002);
    EXPECT_EQ(clock.system().now(), clock.now());
}

TEST(SessionManualClock, SetWallLeavesMonotonicTimeAlone)
{
    ManualClock clock(50'000);
    const auto before = clock.now();
    clock.setWall(40'000);
    EXPECT_EQ(clock.wallMs(), 40'000);
    EXPECT_EQ(clock.now(), before);
    EXPECT_EQ(clock.system().wall().unixMilliseconds(), 40'000);
}

TEST(SessionManualClock, HandlersRunOnlyOnFireUntilCancelled)
{
    ManualClock clock(0);
    int a = 0, b = 0;
    auto first = clock.schedule(1s, [&] { ++a; });
    auto second = clock.schedule(250ms, [&] { ++b; });
    // Passing ten periods runs nothing. The period has no effect on fire() either, which runs each
    // handler once per call whatever its interval.
    clock.advance(10s);
    EXPECT_EQ(a + b, 0);
    clock.fire();
    clock.fire();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    first->cancel();
    // Cancelling a second time must do no harm.
    first->cancel();
    second.reset(); // dropping a handle keeps its handler
    clock.fire();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
}

TEST(SessionManualClock, HandlerMayUseTheClock)
{
    ManualClock clock(0);
    std::unique_ptr<Cancellable> self;
    std::vector<std::int64_t> walls;
    // While fire() is running it, the handler moves time, cancels itself, and adds and removes
    // another handler. The list of handlers must stand up to being changed during the run. The
    // second fire() finds nothing left, so one wall time is recorded.
    self = clock.schedule(1s, [&] {
        walls.push_back(clock.wallMs());
        clock.advance(1s);
        self->cancel();
        auto again = clock.schedule(1s, [] {});
        again->cancel();
    });
    clock.fire();
    clock.fire();
    EXPECT_EQ(walls, std::vector<std::int64_t>{0});
    EXPECT_EQ(clock.wallMs(), 1000);
}

TEST(SessionManualClock, SystemSleepsFollowAdvance)
{
    ManualClock clock(0);
    bool woke = false;
    auto sleeper = [&]() -> QCoro::Task<> {
        co_await clock.system().sleep(2s);
        woke = true;
    };
    auto task = sleeper();
    // Stops 1 ms short of the deadline, then lands exactly on it: a sleep ends when its time is
    // reached, not after it is passed.
    clock.advance(1999ms);
    EXPECT_FALSE(woke);
    clock.advance(1ms);
    EXPECT_TRUE(woke);
}

TEST(SessionRealClock, PeriodIsWholeMillisecondsOfAtLeastOne)
{
    // Halves round up, as 1500 us gives 2, and zero or negative periods are raised to 1 so that a
    // period can be divided by.
    const std::vector<std::pair<runtime::Duration, std::int64_t>> cases{
        {0ns, 1}, {500us, 1}, {1500us, 2}, {1499us, 1}, {1s, 1000}, {-5s, 1}};
    for (const auto &[period, ms] : cases)
        EXPECT_EQ(RealClock::periodMs(period), ms) << period.count() << " ns";
}

// A RealClock over virtual time, with the wall times of the handler's runs.
struct Ticking {
    // Starts 400 ms into a second, so with a period of 1 s the first run is due 600 ms later.
    // Declared before the clock, which refers to it.
    runtime::ManualClock system{core::Instant::fromUnixMilliseconds(1'700'000'123'400)};
    RealClock clock{system};
    std::vector<std::int64_t> runs;
    std::unique_ptr<Cancellable> handle;

    void start(runtime::Duration every = 1s)
    {
        // The handler captures this, so a Ticking must stay in place while its handle is live.
        handle = clock.schedule(every, [this] { runs.push_back(clock.wallMs()); });
    }
    ~Ticking()
    {
        handle.reset();
        system.advance(0s); // the cancelled wait ends
    }
};

TEST(SessionRealClock, RunsJustAfterEachWholeWallSecond)
{
    Ticking t;
    EXPECT_EQ(t.clock.wallMs(), 1'700'000'123'400);
    t.start();
    t.system.advance(599ms);
    EXPECT_TRUE(t.runs.empty());
    t.system.advance(1ms);
    // One long step still yields a separate run at each boundary, with the wall time of that
    // boundary.
    t.system.advance(2s);
    EXPECT_EQ(t.runs, (std::vector<std::int64_t>{1'700'000'124'000, 1'700'000'125'000, 1'700'000'126'000}));
}

TEST(SessionRealClock, BoundariesPassedWhileTheHandlerRunsAreSkipped)
{
    Ticking t;
    t.handle = t.clock.schedule(1s, [&t] {
        t.runs.push_back(t.clock.wallMs());
        // Moving the wall from inside the handler stands in for slow work. Boundaries 125.000 and
        // 126.000 go by meanwhile, and from 126.500 the next one is 500 ms away, which the steps
        // of 499 and 1 ms reach.
        if (t.runs.size() == 1) // this run takes 2.5 s of wall time
            t.system.setWall(core::Instant::fromUnixMilliseconds(t.clock.wallMs() + 2500));
    });
    t.system.advance(600ms); // first run at ...124.000, which ends at ...126.500
    t.system.advance(499ms);
    EXPECT_EQ(t.runs.size(), 1u);
    t.system.advance(1ms);
    EXPECT_EQ(t.runs, (std::vector<std::int64_t>{1'700'000'124'000, 1'700'000'127'000}));
}

TEST(SessionRealClock, WallSlewedBackIsWaitedForAndWallSetBackRunsAtOnce)
{
    // The run was due after 600 ms of monotonic time, but by then the wall shows 123.700. The
    // clock waits the remaining 300 ms instead of running early.
    Ticking slewed;
    slewed.start();
    slewed.system.advance(300ms);
    slewed.system.setWall(core::Instant::fromUnixMilliseconds(1'700'000'123'400)); // back 300 ms
    slewed.system.advance(300ms); // the monotonic deadline: the wall reads 123.700
    EXPECT_TRUE(slewed.runs.empty());
    slewed.system.advance(299ms);
    EXPECT_TRUE(slewed.runs.empty());
    slewed.system.advance(1ms);
    EXPECT_EQ(slewed.runs, std::vector<std::int64_t>{1'700'000'124'000});

    Ticking setBack;
    setBack.start();
    setBack.system.advance(300ms);
    // At the monotonic deadline the wall reads 114.000, 10 s short of the boundary first awaited.
    // The handler runs then and goes on from the new time, as waiting would silence it for 10 s.
    setBack.system.setWall(core::Instant::fromUnixMilliseconds(1'700'000'113'700)); // back 10 s
    setBack.system.advance(300ms);
    EXPECT_EQ(setBack.runs, std::vector<std::int64_t>{1'700'000'114'000});
    setBack.system.advance(1s);
    EXPECT_EQ(setBack.runs.back(), 1'700'000'115'000);
}

TEST(SessionRealClock, CancelStopsTheRuns)
{
    Ticking t;
    t.start(250ms);
    // Reaches wall time 123.999, 1 ms short of the third boundary, so exactly two runs have
    // happened when the handle is cancelled.
    t.system.advance(599ms); // boundaries at .500 and .750
    EXPECT_EQ(t.runs, (std::vector<std::int64_t>{1'700'000'123'500, 1'700'000'123'750}));
    t.handle->cancel();
    t.handle->cancel();
    t.system.advance(2s);
    EXPECT_EQ(t.runs.size(), 2u);
    EXPECT_EQ(t.system.pendingSleeps(), 0u);
}

TEST(SessionRealClock, DroppingTheHandleStopsTheRuns)
{
    Ticking t;
    t.start();
    t.system.advance(600ms);
    t.handle.reset();
    t.system.advance(5s);
    EXPECT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.system.pendingSleeps(), 0u);
}

} // namespace
} // namespace taldo::session
