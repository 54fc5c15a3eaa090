/*
 * Starts notification loops as detached tasks and stops them through the stop sources it keeps.
 */
#include "ble/drivers/DriverTasks.h"

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::ble {

void DriverTasks::run(runtime::Channel<Notification> stream, Body body, std::string_view name)
{
    std::stop_source handle;
    runtime::detach(
        [body = std::move(body), stream = std::move(stream), stop = handle.get_token()]() mutable -> QCoro::Task<void> {
            co_await body(std::move(stream), stop);
        },
        name, runtime::lcDevices);
    // The stored handle shares its stop state with the token captured above, so a later
    // request_stop reaches the running loop.
    m_tasks.push_back(std::move(handle));
}

void DriverTasks::cancelAll()
{
    for (auto &task : m_tasks)
        task.request_stop();
    m_tasks.clear();
}

} // namespace taldo::ble
