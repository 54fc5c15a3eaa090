#pragma once

#include "ble/DeviceManager.h"
#include "runtime/Tasks.h"

#include <utility>

namespace taldo::app {

// Runs `fn(manager)` on the device manager's thread and brings back its
// value, or the value of the task it returns; a stop ends the wait with
// CancelledError. Build the task, then await it.
template <class F>
auto onManager(ble::DeviceManager *manager, F fn, std::stop_token stop = {})
{
    return runtime::callOn(manager, [manager, fn = std::move(fn)]() mutable { return fn(*manager); }, std::move(stop));
}

} // namespace taldo::app
