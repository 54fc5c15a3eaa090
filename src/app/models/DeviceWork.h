#pragma once

#include "runtime/Clock.h"
#include "runtime/Completion.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::app {

struct DeviceWorkState;

// The background tasks of the devices that hold the app model or reach its
// device manager. Each takes a ticket when it starts and gives it back when
// its frame ends; the app model stops them all and waits for the last ticket
// before the manager goes, so no task resumes into a deleted model or
// manager. Main thread.
class DeviceWork {
public:
    // Held by one running task. Its token is stopped when the task's own
    // stop is requested or when the work as a whole is stopped.
    class Ticket {
    public:
        Ticket(DeviceWork &work, std::stop_token own);
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;

        std::stop_token token() const { return m_both.get_token(); }

    private:
        struct Relay {
            std::stop_source *target;
            void operator()() const { target->request_stop(); }
        };
        std::shared_ptr<DeviceWorkState> m_state;
        std::stop_source m_both;
        std::stop_callback<Relay> m_fromOwn;
        std::stop_callback<Relay> m_fromWork;
    };

    DeviceWork();
    ~DeviceWork();
    DeviceWork(const DeviceWork &) = delete;
    DeviceWork &operator=(const DeviceWork &) = delete;

    // A ticket for a task that starts now; with its own stop, or none.
    [[nodiscard]] std::unique_ptr<Ticket> enter(std::stop_token own = {});
    std::size_t running() const;
    // Stopped once the app model is going away: for the waits of a task on
    // the manager that may take long (a connection, a trainer's answer).
    std::stop_token token() const;

    // Stops every task and runs this thread's events until the last ticket
    // is back or `deadline` has passed on `clock`; true once none runs.
    // Tasks that were not stoppable (a settings write, a pick) finish their
    // work first: the threads they wait on must still run.
    bool stopAndWait(const std::shared_ptr<runtime::Clock> &clock, runtime::MonotonicTime deadline);

private:
    std::shared_ptr<DeviceWorkState> m_state;
};

} // namespace taldo::app
