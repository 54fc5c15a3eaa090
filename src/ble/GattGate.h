#pragma once

#include "ble/BLEError.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"
#include "runtime/Tasks.h"

#include <QObject>

#include <deque>
#include <exception>
#include <stop_token>
#include <type_traits>

namespace taldo::ble {

// Lets one GATT operation at a time proceed on a trainer's link, first come
// first served, and bounds an operation in time. Knows nothing of Bluetooth:
// it orders and times whatever its callers wrap in it. Every caller does
// `acquire`, then `run`, then `release` on every path out.
//
// Home: the devices thread; acquire and release run there. The trainer
// driver makes one per attachment and shares it (std::shared_ptr) with its
// control-point queue and its cadence probe.
class GattGate : public QObject {
public:
    explicit GattGate(runtime::Clock &clock) : m_clock(clock) {}

    // Returns once the caller holds the gate. Cannot be abandoned: a caller
    // whose task is cancelled keeps waiting, gets the gate and must release it.
    QCoro::Task<void> acquire();
    // Hands the gate to the oldest waiter, or frees it. On an idle gate, nothing.
    void release();

    bool busy() const { return m_busy; }
    std::size_t waiting() const { return m_waiters.size(); }

    template <typename F>
    using ValueOf = typename runtime::detail::TaskValue<std::invoke_result_t<F &>>::type;

    // Runs `operation` (a callable returning a QCoro::Task) in a task of its
    // own and returns its value or rethrows its error, or fails with
    // BLEError::timeout when `timeout` passes first. The operation is not
    // cancelled then: it runs on until it ends and its outcome is dropped.
    // Nothing but those two ends the wait. Build the task before awaiting it
    // when `operation` is a lambda that owns its captures.
    template <typename F>
    QCoro::Task<ValueOf<F>> run(F operation, runtime::Duration timeout);

private:
    runtime::Clock &m_clock;
    bool m_busy = false;
    std::deque<runtime::Completion<void>> m_waiters;
};

template <typename F>
QCoro::Task<GattGate::ValueOf<F>> GattGate::run(F operation, runtime::Duration timeout)
{
    using T = ValueOf<F>;
    runtime::Completion<T> outcome;
    std::stop_source timer;
    runtime::detach(
        [outcome, timer, &clock = m_clock, timeout]() mutable -> QCoro::Task<void> {
            try {
                co_await clock.sleep(timeout, timer.get_token());
            } catch (const runtime::CancelledError &) {
                co_return;
            }
            outcome.fail(std::make_exception_ptr(BLEError::timeout()));
        },
        "gatt gate timer", runtime::lcDevices);
    runtime::detach(
        [outcome, timer, op = std::move(operation)]() mutable -> QCoro::Task<void> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await op();
                    outcome.complete();
                } else {
                    outcome.complete(co_await op());
                }
            } catch (...) {
                outcome.fail(std::current_exception());
            }
            timer.request_stop();
        },
        "gatt gate operation", runtime::lcDevices);
    co_return co_await outcome.take();
}

} // namespace taldo::ble
