/*
 * Reads the system's wall and boot clocks and builds long sleeps from short timer slices.
 * sleepUntil() awaits a TimerWait, whose onTimeout() either settles the node once BootClock has
 * reached the deadline or arms the next slice. Timeouts arrive through the waiting thread's event
 * loop, so that loop must be running.
 */
#include "runtime/RealClock.h"

#include "runtime/Wait.h"

#include <QTimer>
#include <ctime>

namespace taldo::runtime {

BootClock::time_point BootClock::now() noexcept
{
    timespec ts{};
    // CLOCK_BOOTTIME goes on counting during suspend, which CLOCK_MONOTONIC does not on Linux.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

core::Instant RealClock::wall() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return core::Instant::fromUnixSeconds(std::chrono::duration<double>(since).count());
}

MonotonicTime RealClock::now() const { return BootClock::now(); }

namespace {

// Longest stretch armed on a QTimer, whose clock stands still during suspend.
constexpr auto kLongestSlice = std::chrono::milliseconds(1000);

struct TimerWait {
    TimerWait(MonotonicTime d, std::stop_token s) : deadline(d), stop(std::move(s)) {}

    MonotonicTime deadline;
    std::stop_token stop;
    detail::WaitNode node;
    detail::StopLink link;
    std::unique_ptr<QTimer> timer;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> h)
    {
        node.prepare(h);
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // The timer is its own context object, so the captured `this` is no longer called once
        // await_resume() has destroyed the timer.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] { onTimeout(); });
        arm();
        link.arm(stop, &node);
    }

    void arm()
    {
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on zero timeouts. With 2500 ms
        // left the slices are about 1000, 1000 and 500 ms; a deadline just passed is clamped to 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BootClock::now());
        left = std::clamp(left, std::chrono::milliseconds(0), kLongestSlice);
        timer->start(left);
    }

    void onTimeout()
    {
        if (BootClock::now() >= deadline)
            node.settle(detail::WaitNode::woken);
        else
            arm();
    }

    void await_resume()
    {
        link.disarm();
        timer.reset();
        if (node.wasCancelled())
            throw CancelledError();
    }
};

} // namespace

QCoro::Task<void> RealClock::sleepUntil(MonotonicTime deadline, std::stop_token stop)
{
    // Checked before the deadline, so a stopped sleep throws even when its time has already come.
    if (stop.stop_requested())
        throw CancelledError();
    if (BootClock::now() >= deadline)
        co_return;
    // Built by a constructor: g++ 12 destroys a braced aggregate awaiter twice.
    co_await TimerWait(deadline, std::move(stop));
}

} // namespace taldo::runtime
