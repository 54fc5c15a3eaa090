#include "app/models/DeviceWork.h"

#include "runtime/Tasks.h"

namespace taldo::app {

struct DeviceWorkState {
    std::stop_source stop;
    std::size_t running = 0;
};

DeviceWork::Ticket::Ticket(DeviceWork &work, std::stop_token own)
    : m_state(work.m_state), m_fromOwn(std::move(own), Relay{&m_both}),
      m_fromWork(m_state->stop.get_token(), Relay{&m_both})
{
    ++m_state->running;
}

DeviceWork::Ticket::~Ticket()
{
    --m_state->running;
}

DeviceWork::DeviceWork() : m_state(std::make_shared<DeviceWorkState>()) {}

DeviceWork::~DeviceWork() = default;

std::unique_ptr<DeviceWork::Ticket> DeviceWork::enter(std::stop_token own)
{
    return std::make_unique<Ticket>(*this, std::move(own));
}

std::size_t DeviceWork::running() const { return m_state->running; }

std::stop_token DeviceWork::token() const { return m_state->stop.get_token(); }

bool DeviceWork::stopAndWait(const std::shared_ptr<runtime::Clock> &clock, runtime::MonotonicTime deadline)
{
    m_state->stop.request_stop();
    // The model is going away on this thread: nothing else can await for it,
    // so the thread's events run here until the tasks have ended.
    return runtime::runEventsUntil(clock, deadline, [state = m_state] { return state->running == 0; });
}

} // namespace taldo::app
