/*
 * Gives each frames() call its own newest-only channel and a detached loop that sends the clock's
 * time into it once per period. The two share a stop source: when the channel terminates, the loop
 * and its pending sleep are told to stop.
 */
#include "session/TimerFrameClock.h"

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <memory>
#include <stop_token>

namespace taldo::session {

namespace {

QCoro::Task<> feed(runtime::Clock &clock, runtime::Duration period, runtime::Sender<runtime::MonotonicTime> frames,
                   std::shared_ptr<std::stop_source> readerGone)
{
    const auto stop = readerGone->get_token();
    auto next = clock.now() + period;
    while (!stop.stop_requested()) {
        auto sleep = clock.sleep(next, stop);
        co_await std::move(sleep);
        const auto now = clock.now();
        if (frames.send(now) == runtime::SendResult::terminated)
            co_return;
        // Counting from the deadline keeps small delays from adding up. With a 10 ms period and a
        // deadline of 100, waking at 103 gives 110; waking at 125 gives 135, without a burst of
        // late frames.
        next += period;
        if (next <= now)
            next = now + period;
    }
}

} // namespace

runtime::Channel<runtime::MonotonicTime> TimerFrameClock::frames()
{
    auto [sender, channel] = runtime::Channel<runtime::MonotonicTime>::make(runtime::Buffering::newestOnly());
    auto readerGone = std::make_shared<std::stop_source>();
    // Must be set before the sender is moved into the task below.
    sender.onTermination([readerGone] { readerGone->request_stop(); });
    runtime::detach(feed(m_clock, m_period, std::move(sender), readerGone), "frame clock", runtime::lcSession);
    return std::move(channel);
}

} // namespace taldo::session
