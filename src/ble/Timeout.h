#pragma once

// The device layer's time bound: the runtime's, reporting the time-out as the
// device layer's own error.
//
//   auto caps = co_await ble::withTimeout(clock, 15s, [&](std::stop_token stop) {
//       return driver.attach(link, stop);
//   }, callerStop);

#include "ble/BLEError.h"
#include "runtime/Errors.h"
#include "runtime/Tasks.h"
#include "runtime/Timeout.h"

#include <stop_token>
#include <type_traits>
#include <utility>

namespace taldo::ble {

// Runs `operation(stopToken)` bounded by `limit` on the clock's monotonic
// time; throws BLEError::timeout() when the limit passes first, once the
// stopped operation has ended. Every other outcome passes through unchanged.
// Call it qualified (ble::withTimeout): the runtime has one of the same name.
template <typename F>
auto withTimeout(runtime::Clock &clock, runtime::Duration limit, F operation, std::stop_token stop = {})
    -> QCoro::Task<runtime::CallValue<F>>
{
    auto task = runtime::withTimeout(clock, limit, std::move(operation), std::move(stop));
    try {
        if constexpr (std::is_void_v<runtime::CallValue<F>>)
            co_await std::move(task);
        else
            co_return co_await std::move(task);
    } catch (const runtime::TimeoutError &) {
        throw BLEError::timeout();
    }
}

} // namespace taldo::ble
