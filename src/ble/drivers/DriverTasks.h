#pragma once

#include "ble/Notification.h"
#include "runtime/Channel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

namespace taldo::ble {

// The running loops of one driver. Each loop is a detached task of its own,
// off the driver's actor, with its own stop source as handle; a loop stops
// at its next wait once its handle is stopped. Owned and changed by its
// driver only, on the driver's home thread.
class DriverTasks {
public:
    using Body = std::function<QCoro::Task<void>(runtime::Channel<Notification>, std::stop_token)>;

    DriverTasks() = default;
    DriverTasks(const DriverTasks &) = delete;
    DriverTasks &operator=(const DriverTasks &) = delete;
    ~DriverTasks() { cancelAll(); }

    // Starts `body` on `stream` as a new task and keeps its handle. `body`
    // gets the task's stop token and must check it after every element,
    // before publishing anything.
    void run(runtime::Channel<Notification> stream, Body body, std::string_view name);
    // Keeps the handle of a task started elsewhere.
    void add(std::stop_source handle) { m_tasks.push_back(std::move(handle)); }
    // Stops every task, in the order they were added, and forgets them.
    void cancelAll();

    std::size_t size() const { return m_tasks.size(); }

private:
    std::vector<std::stop_source> m_tasks;
};

} // namespace taldo::ble
