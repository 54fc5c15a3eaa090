/*
 * Sends FTMS control point commands one sequence at a time and pairs each with its indication. A
 * public request waits in acquire, holds a Turn, and passes through takeControl and transact to
 * once, which records the attempt in m_pending and starts the write. The indication, a failed
 * write, the timer or detach then settles that attempt through resolve. m_armed remembers that
 * control was taken, m_closed refuses writes, and the token keeps late events away from a newer
 * attempt. attach must run before answers can arrive, and calls belong on the home thread.
 */
#include "ble/ControlPointQueue.h"

#include "ble/drivers/DriverFrame.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <utility>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::ControlResult;
using core::blecodec::FTMS;
using core::blecodec::FTMSCommand;

// The queue held by one command sequence; released on every way out.
class ControlPointQueue::Turn {
public:
    explicit Turn(ControlPointQueue &queue) : m_queue(queue) {}
    ~Turn() { m_queue.release(); }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    ControlPointQueue &m_queue;
};

ControlPointQueue::ControlPointQueue(std::shared_ptr<PeripheralLink> link, runtime::Clock &clock,
                                     runtime::Duration timeout, std::shared_ptr<GattGate> gate, OnResult onResult)
    : m_link(std::move(link)), m_clock(clock), m_timeout(timeout), m_gate(std::move(gate)),
      m_onResult(std::move(onResult))
{
}

// The detached listener and timer hold only weak references to the queue, so they are told to stop
// here instead of lingering.
ControlPointQueue::~ControlPointQueue()
{
    if (m_listener)
        m_listener->request_stop();
    if (m_pending && m_pending->timer)
        m_pending->timer->request_stop();
}

QCoro::Task<void> ControlPointQueue::attach(std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    // Subscribing comes first: if it throws, the earlier listener and m_closed stay as they were.
    auto indications = co_await m_link->notifications(BLEService::ftms(), BLECharacteristic::controlPoint(), stop);
    m_closed = false;
    if (m_listener)
        m_listener->request_stop();
    m_listener.emplace();
    runtime::detach(
        [weak = weak_from_this(), stream = std::move(indications), token = m_listener->get_token()]() mutable {
            return consume(std::move(stream), token, [weak](const Notification &indication) {
                if (auto self = weak.lock())
                    self->handle(indication.data);
            });
        },
        "control point listener", runtime::lcDevices);
}

void ControlPointQueue::detach()
{
    Q_ASSERT(runtime::isOnHome(this));
    // Closed before the pending attempt is resolved, so that commands still waiting for their turn
    // fail in once without writing.
    m_closed = true;
    if (m_listener) {
        m_listener->request_stop();
        m_listener.reset();
    }
    if (m_pending)
        resolve(m_pending->token, ControlResult::failed);
}

void ControlPointQueue::disarm()
{
    Q_ASSERT(runtime::isOnHome(this));
    // The next command or ensureControl then takes control again before anything else.
    m_armed = false;
}

void ControlPointQueue::handle(std::span<const std::uint8_t> indication)
{
    Q_ASSERT(runtime::isOnHome(this));
    const auto response = FTMS::parseControlResponse(indication);
    // The response is matched by op code; one that answers no pending request is ignored.
    if (!response || !m_pending || response->request != m_pending->op)
        return;
    resolve(m_pending->token, response->result);
}

QCoro::Task<ControlResult> ControlPointQueue::requestControl()
{
    Q_ASSERT(runtime::isOnHome(this));
    co_await acquire();
    // Built only after acquire has returned, because its destructor gives up a turn that must
    // really be held.
    Turn turn(*this);
    m_armed = false;
    co_return co_await takeControl();
}

QCoro::Task<ControlResult> ControlPointQueue::ensureControl()
{
    Q_ASSERT(runtime::isOnHome(this));
    co_await acquire();
    Turn turn(*this);
    if (m_armed)
        co_return ControlResult::success;
    co_return co_await takeControl();
}

// The turn is held for the whole sequence, so no other command can slip between taking control and
// using it. If control was lost, the sequence is command, request, start, command: four
// transactions and, with each repeated once for lack of an answer, at most eight writes.
QCoro::Task<ControlResult> ControlPointQueue::command(FTMSCommand command)
{
    Q_ASSERT(runtime::isOnHome(this));
    co_await acquire();
    Turn turn(*this);
    // Sent through takeControl so that a start follows it and m_armed is kept right.
    if (command.is<FTMSCommand::RequestControl>()) {
        m_armed = false;
        co_return co_await takeControl();
    }
    if (!m_armed) {
        const auto taken = co_await takeControl();
        if (taken != ControlResult::success)
            co_return taken;
    }
    auto result = co_await transact(command);
    if (result == ControlResult::notPermitted) {
        // Control was lost without notice: take it back and repeat once.
        m_armed = false;
        if (co_await takeControl() != ControlResult::success)
            co_return ControlResult::notPermitted;
        // The answer to the repeat is final, even if it is notPermitted again.
        result = co_await transact(command);
    }
    co_return result;
}

QCoro::Task<void> ControlPointQueue::acquire()
{
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    runtime::Completion<void> turn;
    m_waiters.push_back(turn);
    co_await turn.wait();
}

void ControlPointQueue::release()
{
    if (m_waiters.empty()) {
        // m_busy is cleared only when nobody waits. Otherwise it stays true and the turn passes
        // straight to the oldest waiter, so a newcomer cannot get in before that waiter resumes.
        m_busy = false;
        return;
    }
    auto next = std::move(m_waiters.front());
    // Removed before complete, in case the waiter resumes inside that call and comes back to the
    // list.
    m_waiters.pop_front();
    next.complete();
}

// The caller must hold the turn. It uses transact and not command, which would wait for the turn
// already held. Only the answer to the request decides; whatever start returns, the queue counts
// as armed.
QCoro::Task<ControlResult> ControlPointQueue::takeControl()
{
    const auto request = FTMSCommand::requestControl();
    const auto result = co_await transact(request);
    if (result == ControlResult::success) {
        const auto start = FTMSCommand::start();
        co_await transact(start);
        m_armed = true;
    }
    co_return result;
}

// Repeats once, and only when no answer came; a reported failure is not repeated. The time given
// to m_onResult covers both attempts: with a 2 s time-out and no gate, two unanswered writes
// report failed after about 4 s.
QCoro::Task<ControlResult> ControlPointQueue::transact(FTMSCommand command)
{
    const auto start = m_clock.now();
    auto result = co_await once(command);
    if (!result)
        result = co_await once(command);
    const auto answer = result.value_or(ControlResult::failed);
    if (m_onResult)
        m_onResult(command, answer, m_clock.now() - start);
    co_return answer;
}

QCoro::Task<std::optional<ControlResult>> ControlPointQueue::once(const FTMSCommand &command)
{
    if (m_closed)
        co_return ControlResult::failed;
    const auto token = ++m_nextToken;
    runtime::Completion<std::optional<ControlResult>> done;
    // Recorded before the write starts, since the indication can arrive before the write itself
    // returns.
    m_pending = Pending{FTMS::opCode(command), token, done, std::nullopt};
    auto bytes = FTMS::encode(command);
    if (m_gate) {
        startGatedWrite(token, std::move(bytes));
    } else {
        armTimer(token);
        startWrite(token, std::move(bytes));
    }
    co_return co_await done.take();
}

void ControlPointQueue::startGatedWrite(std::uint64_t token, std::vector<std::uint8_t> bytes)
{
    runtime::detach(
        [weak = weak_from_this(), gate = m_gate, link = m_link, timeout = m_timeout, token,
         bytes = std::move(bytes)]() -> QCoro::Task<void> {
            co_await gate->acquire();
            bool failed = false;
            // Nothing for a write that timed out: the attempt then counts as unanswered.
            std::optional<ControlResult> outcome;
            try {
                // The attempt's time-out starts with its write, not with the wait for the gate.
                auto write = gate->run(
                    [weak, link, token, bytes]() -> QCoro::Task<void> {
                        auto self = weak.lock();
                        // If the attempt was settled while it waited for the gate, nothing is
                        // written.
                        if (!self || !self->armTimer(token))
                            co_return;
                        // The strong reference is dropped so that a slow write does not keep the
                        // queue alive.
                        self.reset();
                        co_await link->write(BLEService::ftms(), BLECharacteristic::controlPoint(), bytes, true);
                    },
                    timeout);
                co_await std::move(write);
            } catch (const BLEError &e) {
                failed = true;
                if (e.kind() != BLEError::Case::timeout)
                    outcome = ControlResult::failed;
            } catch (...) {
                failed = true;
                outcome = ControlResult::failed;
            }
            // Released before resolve, since that may start the next attempt, which needs the gate
            // too.
            gate->release();
            if (auto self = weak.lock(); self && failed)
                self->resolve(token, outcome);
        },
        "control point write", runtime::lcDevices);
}

// A write that succeeds settles nothing; the attempt goes on waiting for its indication or its
// timer.
void ControlPointQueue::startWrite(std::uint64_t token, std::vector<std::uint8_t> bytes)
{
    runtime::detach(
        [weak = weak_from_this(), link = m_link, token, bytes = std::move(bytes)]() -> QCoro::Task<void> {
            try {
                co_await link->write(BLEService::ftms(), BLECharacteristic::controlPoint(), bytes, true);
            } catch (...) {
                if (auto self = weak.lock())
                    self->resolve(token, ControlResult::failed);
            }
        },
        "control point write", runtime::lcDevices);
}

// Returns false when the attempt is already over, which tells a gated write not to go out; a
// second call for the same attempt keeps the running timer.
bool ControlPointQueue::armTimer(std::uint64_t token)
{
    if (!m_pending || m_pending->token != token)
        return false;
    if (m_pending->timer)
        return true;
    m_pending->timer.emplace();
    runtime::detach(
        [weak = weak_from_this(), &clock = m_clock, timeout = m_timeout, token,
         stop = m_pending->timer->get_token()]() -> QCoro::Task<void> {
            try {
                co_await clock.sleep(timeout, stop);
            } catch (const runtime::CancelledError &) {
                co_return; // answered in time
            }
            if (auto self = weak.lock())
                self->resolve(token, std::nullopt);
        },
        "control point timer", runtime::lcDevices);
    return true;
}

// The first outcome wins. If attempt 7 timed out and 8 is pending, a late write error for 7 no
// longer matches and is ignored.
void ControlPointQueue::resolve(std::uint64_t token, std::optional<ControlResult> result)
{
    if (!m_pending || m_pending->token != token)
        return;
    // Moved out and cleared before complete, because the resumed coroutine may set m_pending for
    // its next attempt at once.
    auto pending = std::move(*m_pending);
    m_pending.reset();
    if (pending.timer)
        pending.timer->request_stop();
    pending.done.complete(result);
}

} // namespace taldo::ble
