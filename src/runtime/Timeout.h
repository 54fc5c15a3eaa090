#pragma once

// Bounding an operation in time.
//
//   auto caps = co_await withTimeout(clock, 10s, [&](std::stop_token stop) {
//       return driver.attach(link, stop);
//   }, callerStop);

#include "runtime/Clock.h"
#include "runtime/Completion.h"
#include "runtime/Tasks.h"

#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::runtime {

namespace detail {

template <typename T>
struct TimeoutRace {
    using Slot = std::conditional_t<std::is_void_v<T>, Unit, T>;
    std::optional<Slot> value;
    std::exception_ptr error;
    bool timedOut = false;
    bool operationFirst = false;
    Completion<void> first;
    std::stop_source operationStop;
    std::stop_source timerStop;
};

template <typename T, typename F>
QCoro::Task<void> runRacedOperation(std::shared_ptr<TimeoutRace<T>> race, F operation)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::invoke(operation, race->operationStop.get_token());
            race->value.emplace();
        } else {
            race->value.emplace(co_await std::invoke(operation, race->operationStop.get_token()));
        }
    } catch (...) {
        race->error = std::current_exception();
    }
    if (race->first.complete())
        race->operationFirst = true;
}

template <typename T>
QCoro::Task<void> runRaceTimer(std::shared_ptr<TimeoutRace<T>> race, Clock &clock, Duration limit)
{
    try {
        co_await clock.sleep(limit, race->timerStop.get_token());
        race->timedOut = true;
        race->operationStop.request_stop();
    } catch (const CancelledError &) {
    }
    race->first.complete();
}

} // namespace detail

// Runs `operation(stopToken)` (a function returning a QCoro::Task) bounded by
// `limit` on `clock`'s monotonic time. The first of the two to end decides:
// - the operation ends first: its value is returned, its error rethrown;
// - the limit passes first: the operation's stop token is requested, and
//   once the operation has ended, whatever it returned, TimeoutError is thrown.
// A stop request on `stop` is passed to the operation, whose outcome (usually
// CancelledError) is then the result. Either way withTimeout returns only after
// the operation has ended, so an operation must end promptly when stopped.
template <typename F>
[[nodiscard]] auto withTimeout(Clock &clock, Duration limit, F operation, std::stop_token stop = {})
    -> QCoro::Task<typename detail::TaskValue<std::invoke_result_t<F &, std::stop_token>>::type>
{
    using T = typename detail::TaskValue<std::invoke_result_t<F &, std::stop_token>>::type;
    auto race = std::make_shared<detail::TimeoutRace<T>>();
    std::stop_callback forward(stop, [race] {
        race->operationStop.request_stop();
        race->timerStop.request_stop();
    });
    auto operationTask = detail::runRacedOperation<T>(race, std::move(operation));
    auto timerTask = detail::runRaceTimer<T>(race, clock, limit);

    co_await race->first.wait();
    race->timerStop.request_stop();
    co_await operationTask;
    co_await timerTask;

    if (race->timedOut && !race->operationFirst)
        throw TimeoutError();
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*race->value);
}

} // namespace taldo::runtime
