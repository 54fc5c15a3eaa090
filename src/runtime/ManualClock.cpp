/*
 * Holds virtual monotonic and wall time under one mutex, with pending sleeps in a map ordered by
 * deadline and then by sequence number. sleepUntil() awaits a SleepWait, which lists its node
 * there. advance() takes due nodes out in order, sets the time to each deadline, settles the node
 * and runs the queued work with the mutex released. A cancelled sleep takes its own entry out when
 * it resumes.
 */
#include "runtime/ManualClock.h"

#include "runtime/LogCategories.h"
#include "runtime/Wait.h"

#include <cmath>

namespace taldo::runtime {

namespace {
std::chrono::nanoseconds unixNanoseconds(core::Instant wall)
{
    return std::chrono::nanoseconds(std::llround(wall.unixSeconds() * 1e9));
}
} // namespace

// The map holds the address of `node`, so the awaiter must stay in place until await_resume() has
// run. `key` is empty when the sleep was never listed.
struct ManualClock::SleepWait {
    SleepWait(ManualClock &c, MonotonicTime d, std::stop_token s) : clock(c), deadline(d), stop(std::move(s)) {}

    ManualClock &clock;
    MonotonicTime deadline;
    std::stop_token stop;
    detail::WaitNode node;
    detail::StopLink link;
    std::optional<Key> key;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> h)
    {
        node.prepare(h);
        {
            std::lock_guard lock(clock.mutex);
            // Checked under the same lock as the insertion, so time cannot pass the deadline in
            // between. Returning false resumes the coroutine at once.
            if (deadline <= clock.current)
                return false;
            // Two sleeps until 5 s get the keys (5 s, 0) and (5 s, 1) and wake in that order.
            key = Key{deadline, clock.nextSequence++};
            clock.sleepers.emplace(*key, &node);
        }
        link.arm(stop, &node);
        return true;
    }

    void await_resume()
    {
        link.disarm();
        // advance() has already removed a woken sleep; a cancelled one is still listed and must go
        // before its node is destroyed.
        if (key) {
            std::lock_guard lock(clock.mutex);
            auto it = clock.sleepers.find(*key);
            if (it != clock.sleepers.end() && it->second == &node)
                clock.sleepers.erase(it);
        }
        if (node.wasCancelled())
            throw CancelledError();
    }
};

ManualClock::ManualClock(core::Instant wall, MonotonicTime start)
    : current(start), wallSinceUnix(unixNanoseconds(wall))
{
}

ManualClock::~ManualClock()
{
    std::lock_guard lock(mutex);
    if (!sleepers.empty())
        qCWarning(lcApp) << "a ManualClock went away with" << sleepers.size() << "sleeps pending";
}

core::Instant ManualClock::wall() const
{
    std::lock_guard lock(mutex);
    return core::Instant::fromUnixSeconds(std::chrono::duration<double>(wallSinceUnix).count());
}

MonotonicTime ManualClock::now() const
{
    std::lock_guard lock(mutex);
    return current;
}

// The caller holds the mutex. Time never runs backwards here, and wall time moves by the same
// step, which keeps any offset from setWall().
void ManualClock::moveTo(MonotonicTime time)
{
    if (time > current) {
        wallSinceUnix += time - current;
        current = time;
    }
}

void ManualClock::advance(Duration duration)
{
    MonotonicTime target;
    {
        std::lock_guard lock(mutex);
        // Fixed before anything runs: advancing 3 s from 0 wakes a one-second loop at 1, 2 and 3
        // s, and its next sleep, until 4 s, stays pending.
        target = current + duration;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex);
            auto first = sleepers.begin();
            if (first == sleepers.end() || first->first.first > target) {
                moveTo(target);
                break;
            }
            moveTo(first->first.first);
            detail::WaitNode *node = first->second;
            sleepers.erase(first);
            // Settled under the lock: once unlisted, a cancelled sleeper may
            // resume and free its node without waiting for us.
            node->settle(detail::WaitNode::woken);
        }
        // Called without the lock, since resumed code may call now() or sleep again, and both take
        // the mutex.
        runPending();
    }
    // Runs queued work at the final time, also when no sleep was due.
    runPending();
}

void ManualClock::setWall(core::Instant wall)
{
    std::lock_guard lock(mutex);
    wallSinceUnix = unixNanoseconds(wall);
}

std::size_t ManualClock::pendingSleeps() const
{
    std::lock_guard lock(mutex);
    return sleepers.size();
}

QCoro::Task<void> ManualClock::sleepUntil(MonotonicTime deadline, std::stop_token stop)
{
    if (stop.stop_requested())
        throw CancelledError();
    // Built by a constructor: g++ 12 destroys a braced aggregate awaiter twice.
    co_await SleepWait(*this, deadline, std::move(stop));
}

} // namespace taldo::runtime
