/*
 * Decides when the outbox is sent and walks through the due items. start() detaches three loops
 * that share one stop token: network changes and the timer lead to runOnce, the third to the ride
 * retention. runOnce lets one pass run at a time and turns requests made meanwhile into a further
 * cycle of it. Between passes the timer sleeps on m_sleeper, which kick() stops to wake it. The
 * flags are plain members without locks, because everything here runs on the worker's home thread.
 */
#include "sync/OutboxWorker.h"

#include "runtime/Errors.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/LogPrivacy.h"
#include "sync/OutboxPayload.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/Reachability.h"

namespace taldo::sync {

using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;

namespace {

// The planned session an edit or a deletion changes; none for other items
// and for a payload that does not read (its send fails it).
std::optional<std::string> changedSession(const OutboxItem &item)
{
    try {
        if (item.kind == OutboxKind::patchPlanned)
            return OutboxPayload::decode<PatchPlannedPayload>(item.payload).id;
        if (item.kind == OutboxKind::deletePlanned)
            return OutboxPayload::decode<DeletePlannedPayload>(item.payload).id;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

} // namespace

void OutboxWorker::start()
{
    Q_ASSERT(runtime::isOnHome(this));
    if (m_closed)
        return;
    // Cleared even when the loops already exist, since kick() does nothing while it is set.
    m_stopped = false;
    // A second start keeps the running loops. After stop() the source is gone, so new loops get a
    // fresh token while the old ones end on theirs.
    if (m_loop)
        return;
    m_loop.emplace();
    const std::stop_token stop = m_loop->get_token();
    const std::weak_ptr<OutboxWorker> weak = weak_from_this();
    runtime::detach(onlineLoop(weak, m_reachability->changes(), stop), "outbox online", runtime::lcOutbox);
    runtime::detach(timerLoop(weak, stop), "outbox timer", runtime::lcOutbox);
    runtime::detach(retentionLoop(weak, m_clock, stop), "outbox retention", runtime::lcOutbox);
}

void OutboxWorker::stop()
{
    Q_ASSERT(runtime::isOnHome(this));
    // Tells a stopped worker from one never started: both have no loop, but kick() runs a pass
    // only for the latter.
    m_stopped = true;
    if (m_loop) {
        // Also ends a pass the loops began, as they hand this token to runOnce. A pass started
        // without a token, as by retryNow, goes on.
        m_loop->request_stop();
        m_loop.reset();
    }
    if (m_sleeper) {
        m_sleeper->request_stop();
        m_sleeper.reset();
    }
    // A wake-up left over from before would make the next start skip its first pause.
    m_wakePending = false;
}

void OutboxWorker::close()
{
    Q_ASSERT(runtime::isOnHome(this));
    // Set before stopping, because stop callbacks run inside request_stop() and whatever they
    // resume must already find the worker closed.
    m_closed = true;
    stop();
    // The pass's own source reaches it even when its caller gave no token.
    if (m_pass)
        m_pass->request_stop();
}

QCoro::Task<void> OutboxWorker::kick()
{
    Q_ASSERT(runtime::isOnHome(this));
    auto self = shared_from_this();
    if (m_stopped)
        co_return;
    if (!m_loop) {
        co_await runOnce();
        co_return;
    }
    // Three cases: a running pass gets one more cycle, a sleeping timer is woken, and a timer
    // caught between its pass and its pause finds m_wakePending and skips the pause. A woken timer
    // still runs a pass only when online.
    if (m_running)
        m_rerun = true;
    else if (m_sleeper)
        m_sleeper->request_stop(); // the timer wakes and clears it
    else
        m_wakePending = true;
}

QCoro::Task<void> OutboxWorker::onlineLoop(std::weak_ptr<OutboxWorker> weak, runtime::Channel<bool> changes,
                                           std::stop_token stop)
{
    for (;;) {
        std::optional<bool> online;
        try {
            online = co_await changes.next(stop);
        } catch (const runtime::CancelledError &) {
            co_return;
        }
        // An empty value means the channel has ended; false means the network went away, which
        // calls for no pass.
        if (!online)
            co_return;
        if (!*online)
            continue;
        // Scoped to one turn of the loop, so the strong reference is gone before the next wait and
        // the worker can be released meanwhile.
        const auto self = weak.lock();
        if (!self)
            co_return;
        co_await self->runOnce(stop);
    }
}

QCoro::Task<void> OutboxWorker::timerLoop(std::weak_ptr<OutboxWorker> weak, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        {
            // This block ends before the pause for the same reason. Held across the sleep, the
            // reference would keep a released worker alive for the whole interval.
            const auto self = weak.lock();
            if (!self)
                co_return;
            // Offline, the pass is skipped but the pause still follows, so the network is looked
            // at again after each interval.
            if (self->m_reachability->isOnline())
                co_await self->runOnce(stop);
        }
        co_await sleepUntilNextPass(weak, stop);
    }
}

QCoro::Task<void> OutboxWorker::sleepUntilNextPass(std::weak_ptr<OutboxWorker> weak, std::stop_token stop)
{
    // The pause holds the worker weakly, so that releasing it ends the pause;
    // `sleeper` is what kick() stops to end it early.
    std::shared_ptr<std::stop_source> sleeper;
    // Copied out because the worker may be gone during the sleep.
    runtime::Clock *clock = nullptr;
    runtime::Duration interval{};
    {
        const auto self = weak.lock();
        if (!self)
            co_return;
        if (self->m_wakePending) {
            self->m_wakePending = false;
            co_return;
        }
        sleeper = std::make_shared<std::stop_source>();
        self->m_sleeper = sleeper;
        clock = self->m_clock;
        interval = self->m_interval;
    }
    {
        // If the loop was stopped already, the callback runs right here and the sleep starts with
        // a stopped token.
        const std::stop_callback forward(stop, [sleeper] { sleeper->request_stop(); });
        try {
            // A kick and a stop end the sleep alike; the condition in timerLoop tells them apart.
            co_await clock->sleep(interval, sleeper->get_token());
        } catch (const runtime::CancelledError &) {
        }
    }
    // A stop() and start() during the pause may have put a newer loop's sleeper here, which must
    // not be cleared.
    if (const auto self = weak.lock(); self && self->m_sleeper == sleeper)
        self->m_sleeper.reset();
}

QCoro::Task<void> OutboxWorker::retentionLoop(std::weak_ptr<OutboxWorker> weak, runtime::Clock *clock,
                                              std::stop_token stop)
{
    for (;;) {
        try {
            // Sleeps first, so the first retention comes an hour after the start.
            co_await clock->sleep(retentionPeriod, stop);
        } catch (const runtime::CancelledError &) {
            co_return;
        }
        const auto self = weak.lock();
        if (!self)
            co_return;
        co_await self->housekeeping();
    }
}

QCoro::Task<std::int64_t> OutboxWorker::runOnce(std::stop_token given)
{
    Q_ASSERT(runtime::isOnHome(this));
    auto self = shared_from_this();
    if (m_closed)
        co_return 0;
    if (m_running) {
        m_rerun = true;
        co_return 0;
    }
    m_running = true;
    m_pass = std::make_shared<std::stop_source>();
    // Clears the running state on every way out, exceptions included; otherwise no later pass
    // could start. Declared after self, it is destroyed while the worker still exists.
    struct PassEnd {
        OutboxWorker &worker;
        ~PassEnd()
        {
            worker.m_running = false;
            worker.m_pass.reset();
        }
    } passEnd{*this};
    const std::stop_callback forward(given, [pass = m_pass] { pass->request_stop(); });
    const std::stop_token stop = m_pass->get_token();

    std::int64_t count = 0;
    do {
        // Cleared before the first await of the cycle, so a request arriving at any later point of
        // it brings another one.
        m_rerun = false;
        // Runs before the due items are read, so those it puts back in the queue are sent in this
        // same cycle.
        co_await outboxHousekeeping();
        std::vector<OutboxItem> due;
        try {
            due = co_await m_outbox.due(m_clock->wall());
        } catch (const std::exception &) {
            qCDebug(runtime::lcOutbox, "outbox read failed: %s", privateArgument);
            co_return count;
        }
        for (auto &item : due) {
            if (stop.stop_requested())
                co_return count;
            if (co_await waitsForEarlierChange(item))
                continue;
            if (co_await process(std::move(item), stop))
                ++count;
        }
    } while (m_rerun && !stop.stop_requested());
    co_return count;
}

QCoro::Task<bool> OutboxWorker::waitsForEarlierChange(OutboxItem item)
{
    const std::optional<std::string> session = changedSession(item);
    if (!session)
        co_return false;
    std::vector<OutboxItem> all;
    try {
        // All items are read, not just the due ones, because an earlier change that is backing off
        // or blocked is not due. With a blocked edit of A, then a deletion of A and an edit of B,
        // the deletion waits and the edit of B goes.
        all = co_await m_outbox.all();
    } catch (const std::exception &) {
        co_return true; // unknown: it waits for a later pass
    }
    // In the order the due items are taken.
    for (const auto &earlier : all) {
        // Items behind this one do not hold it back. Nor does an earlier one that is done or
        // failed, as it will not be sent by itself.
        if (earlier.id == item.id)
            break;
        const bool waiting = earlier.state == OutboxState::pending || earlier.state == OutboxState::inFlight ||
                             earlier.state == OutboxState::blocked;
        // Two deletions ask the same of the server, in either order.
        const bool bothDeletions =
            earlier.kind == OutboxKind::deletePlanned && item.kind == OutboxKind::deletePlanned;
        if (waiting && !bothDeletions && changedSession(earlier) == session) {
            qCDebug(runtime::lcOutbox, "outbox %s waits for an earlier change of its session", privateArgument);
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<void> OutboxWorker::outboxHousekeeping()
{
    std::vector<OutboxItem> all;
    try {
        all = co_await m_outbox.all();
    } catch (const std::exception &) {
        co_return;
    }
    const core::Instant now = m_clock->wall();
    for (auto &item : all) {
        // The age counts from the write of the outcome. Failed items are kept, and a removal that
        // fails is tried again in a later cycle.
        if (item.state == OutboxState::done && now - item.updatedAt >= doneRetention) {
            try {
                co_await m_outbox.remove(item.id);
            } catch (const std::exception &) {
            }
        } else if (item.state == OutboxState::inFlight) {
            // Only a pass that never ended leaves an item in flight: one pass runs at a time.
            item.state = OutboxState::pending;
            // The interrupted send counts as an attempt but gets no backoff.
            item.attempts += 1;
            item.nextAttempt = now;
            item.updatedAt = now;
            co_await save(std::move(item));
        } else if (item.state == OutboxState::pending && item.nextAttempt - now > maxBackoff + 1) {
            // No backoff waits this long: the clock was set back since the
            // item was queued or tried. It is due now, not when the clock
            // has caught up with the time it read then.
            item.nextAttempt = now;
            // The limit is 301 s because process sets at most 300 s plus less than one second of
            // jitter.
            co_await save(std::move(item));
        }
    }
}

} // namespace taldo::sync
