#pragma once

#include "runtime/Completion.h"

#include <QCoro/QCoroTask>

#include <deque>

namespace taldo::app {

// Lets asynchronous operations of one thread run one at a time, in the
// order they asked for their turn. A turn is held by a Turn value; its
// destruction hands it to the next waiter.
class SerialQueue {
public:
    class Turn {
    public:
        explicit Turn(SerialQueue *queue) : m_queue(queue) {}
        Turn(Turn &&other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (m_queue)
                m_queue->release();
        }

    private:
        SerialQueue *m_queue;
    };

    QCoro::Task<Turn> acquire()
    {
        if (!m_busy) {
            m_busy = true;
            co_return Turn(this);
        }
        runtime::Completion<void> mine;
        m_waiters.push_back(mine);
        co_await mine.wait();
        co_return Turn(this);
    }

    bool busy() const { return m_busy; }

private:
    void release()
    {
        if (m_waiters.empty()) {
            m_busy = false;
            return;
        }
        auto next = m_waiters.front();
        m_waiters.pop_front();
        next.complete();
    }

    bool m_busy = false;
    std::deque<runtime::Completion<void>> m_waiters;
};

} // namespace taldo::app
