#include "app/session/DisplayLinkFrameClock.h"

#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "session/TimerFrameClock.h"

#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// Lets a dropped stream's timer see its reader gone and end, so no wait is
// left queued (and leaked) when the test's thread finishes.
void settle(runtime::ManualClock &clock)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        runtime::runPending();
        clock.advance(0s);
    }
}

// Without a window the timer ticks about every 16.7 ms of the clock.
TEST(DisplayLinkFrameClock, TicksFromTheTimerWithoutAWindow)
{
    runtime::ManualClock clock;
    DisplayLinkFrameClock frames(nullptr, clock);
    {
        auto stream = frames.frames();
        const auto start = clock.now();
        for (int i = 1; i <= 3; ++i) {
            clock.advance(session::TimerFrameClock::sixtyHertz);
            const auto tick = runtime::syncWait(stream.next());
            ASSERT_TRUE(tick);
            EXPECT_EQ(*tick - start, i * session::TimerFrameClock::sixtyHertz);
        }
    }
    settle(clock);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

// A window's screen sets the pace: one tick per refresh of the clock, none
// asked of the window itself (it draws only what changed).
TEST(DisplayLinkFrameClock, TicksAtTheRefreshOfTheWindowsScreen)
{
    runtime::ManualClock clock;
    QQuickWindow window;
    window.resize(64, 64);
    ASSERT_TRUE(window.screen());
    const auto period = DisplayLinkFrameClock::refreshPeriod(&window);
    const double hertz = window.screen()->refreshRate();
    EXPECT_NEAR(std::chrono::duration<double>(period).count(), hertz >= 10 && hertz <= 1000 ? 1 / hertz : 1 / 60.0,
                1e-6);
    EXPECT_EQ(DisplayLinkFrameClock::refreshPeriod(nullptr), session::TimerFrameClock::sixtyHertz);
    DisplayLinkFrameClock frames(&window, clock);
    {
        auto stream = frames.frames();
        const auto start = clock.now();
        clock.advance(period);
        const auto tick = runtime::syncWait(stream.next());
        ASSERT_TRUE(tick);
        EXPECT_EQ(*tick - start, period);
    }
    settle(clock);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

// Dropping the stream stops its timer (no sleep left behind); two clocks
// in a row each keep their own.
TEST(DisplayLinkFrameClock, ReaderGoneStopsTheTimer)
{
    runtime::ManualClock clock;
    DisplayLinkFrameClock frames(nullptr, clock);
    auto second = std::optional<runtime::Channel<runtime::MonotonicTime>>();
    {
        auto first = frames.frames();
        second = frames.frames();
        clock.advance(17ms);
        ASSERT_TRUE(runtime::syncWait(first.next()));
    }
    clock.advance(17ms);
    ASSERT_TRUE(runtime::syncWait(second->next())) << "the second clock goes on";
    second.reset();
    settle(clock);
    EXPECT_EQ(clock.pendingSleeps(), 0u);
}

} // namespace
} // namespace taldo::app::test
