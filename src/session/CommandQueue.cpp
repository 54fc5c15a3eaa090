/*
 * Hands jobs from producers to a consuming coroutine in order. The mutex guards the deque, the
 * finished flag and the replacement count, while the channel carries only wake-ups.
 */
#include "session/CommandQueue.h"

namespace taldo::session {

CommandQueue::CommandQueue()
{
    // Rings may merge into one without losing jobs, because next looks at the deque before it
    // waits.
    auto [bell, rung] = runtime::Channel<bool>::make(runtime::Buffering::newestOnly());
    m_bell = std::move(bell);
    m_rung = std::move(rung);
}

bool CommandQueue::push(CommandJob job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return false;
        // Only the tail may be replaced, so order around other jobs holds: set point, barrier, set
        // point stays three jobs.
        if (job.isSetPoint() && !m_jobs.empty() && m_jobs.back().isSetPoint()) {
            m_jobs.back() = std::move(job);
            ++m_replaced;
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    m_bell.send(true);
    return true;
}

void CommandQueue::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_bell.finish();
}

QCoro::Task<std::optional<CommandJob>> CommandQueue::next()
{
    for (;;) {
        {
            // The lock is released before co_await, so a suspended consumer never blocks push.
            std::lock_guard lock(m_mutex);
            if (!m_jobs.empty()) {
                std::optional<CommandJob> job(std::move(m_jobs.front()));
                m_jobs.pop_front();
                co_return job;
            }
            // Tested after the deque, so jobs queued before finish are still delivered.
            if (m_finished)
                co_return std::nullopt;
        }
        const auto rung = co_await m_rung.next();
        if (!rung) {
            // Finished: only what is left, then the end.
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                co_return std::nullopt;
        }
    }
}

std::size_t CommandQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

std::size_t CommandQueue::replaced() const
{
    std::lock_guard lock(m_mutex);
    return m_replaced;
}

} // namespace taldo::session
