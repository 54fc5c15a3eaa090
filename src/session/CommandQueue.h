#pragma once

#include "runtime/Channel.h"
#include "session/CommandJob.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <mutex>
#include <optional>

namespace taldo::session {

// The queue between a ride and its sender task: jobs in order, without
// limit, with one exception: a set-point pushed while another set-point waits
// at the tail takes its place, since a trainer slower than the ride would
// otherwise be fed a backlog of stale targets. Stops, spin-downs, control
// requests and barriers keep their place. Any thread may push; one consumer.
class CommandQueue {
public:
    CommandQueue();

    // False once finished (the job is dropped).
    bool push(CommandJob job);
    // No job is taken after the ones already queued.
    void finish();
    // The next job; nothing once the queue is finished and empty.
    QCoro::Task<std::optional<CommandJob>> next();

    std::size_t size() const;
    // Set-points that were replaced before they were taken.
    std::size_t replaced() const;

private:
    mutable std::mutex m_mutex;
    std::deque<CommandJob> m_jobs;
    std::size_t m_replaced = 0;
    bool m_finished = false;
    runtime::Sender<bool> m_bell;
    runtime::Channel<bool> m_rung;
};

} // namespace taldo::session
