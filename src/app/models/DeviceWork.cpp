#include "app/models/DeviceWork.h"

#include "runtime/Tasks.h"

namespace taldo::app {

struct DeviceWorkState {
    std::stop_source stop;
    std::size_t running = 0;
    // Completed when `running` falls to zero; a new one for the next task.
    std::optional<runtime::Completion<void>> idle;
};

DeviceWork::Ticket::Ticket(DeviceWork &work, std::stop_token own)
    : m_state(work.m_state), m_fromOwn(std::move(own), Relay{&m_both}),
      m_fromWork(m_state->stop.get_token(), Relay{&m_both})
{
    if (m_state->running++ == 0)
        m_state->idle.emplace();
}

DeviceWork::Ticket::~Ticket()
{
    if (--m_state->running == 0 && m_state->idle)
        std::exchange(m_state->idle, std::nullopt)->complete();
}

DeviceWork::DeviceWork() : m_state(std::make_shared<DeviceWorkState>()) {}

DeviceWork::~DeviceWork() = default;

std::unique_ptr<DeviceWork::Ticket> DeviceWork::enter(std::stop_token own)
{
    return std::make_unique<Ticket>(*this, std::move(own));
}

std::size_t DeviceWork::running() const { return m_state->running; }

std::stop_token DeviceWork::token() const { return m_state->stop.get_token(); }

void DeviceWork::stopAndWait()
{
    m_state->stop.request_stop();
    while (m_state->running > 0) {
        const runtime::Completion<void> idle = *m_state->idle;
        // The model is going away on this thread: nothing else can await
        // for it, so its loop runs here until the tasks have ended.
        runtime::syncWait(idle.wait());
    }
}

} // namespace taldo::app
