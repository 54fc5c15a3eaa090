#pragma once

#include "runtime/Completion.h"
#include "runtime/Errors.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace taldo::sync {

// Lets passes over one partition run one at a time, in the order they asked
// for their turn: a pass asked for while one runs starts when it ends. Shared
// by std::shared_ptr among the copies of the worker that owns it; callable
// from any thread with an event loop, each waiter resumes on its own thread.
class PassTurn : public std::enable_shared_from_this<PassTurn> {
public:
    // Held while a pass runs; its end hands the turn to the next waiter.
    class Held {
    public:
        explicit Held(std::shared_ptr<PassTurn> turn) : m_turn(std::move(turn)) {}
        Held(Held &&other) noexcept = default;
        Held &operator=(Held &&other) noexcept
        {
            if (this != &other) {
                if (m_turn)
                    m_turn->release();
                m_turn = std::move(other.m_turn);
            }
            return *this;
        }
        ~Held()
        {
            if (m_turn)
                m_turn->release();
        }

    private:
        std::shared_ptr<PassTurn> m_turn;
    };

    // The turn, or nothing when `stop` came first (no turn is then held).
    QCoro::Task<std::optional<Held>> acquire(std::stop_token stop)
    {
        auto self = shared_from_this();
        runtime::Completion<void> mine;
        std::uint64_t ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            if (!m_busy) {
                m_busy = true;
                lock.unlock();
                co_return Held(self);
            }
            ticket = ++m_tickets;
            m_waiters.push_back({ticket, mine});
        }
        bool cancelled = false;
        try {
            co_await mine.wait(stop);
        } catch (const runtime::CancelledError &) {
            cancelled = true;
        }
        if (!cancelled)
            co_return Held(self);
        {
            std::unique_lock lock(m_mutex);
            for (auto at = m_waiters.begin(); at != m_waiters.end(); ++at)
                if (at->ticket == ticket) {
                    m_waiters.erase(at);
                    lock.unlock();
                    co_return std::nullopt;
                }
        }
        // Handed the turn as the stop came: passed on at once.
        release();
        co_return std::nullopt;
    }

private:
    void release()
    {
        std::optional<runtime::Completion<void>> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiters.empty()) {
                m_busy = false;
                return;
            }
            next = m_waiters.front().go;
            m_waiters.pop_front();
        }
        next->complete();
    }

    std::mutex m_mutex;
    bool m_busy = false;
    struct Waiter {
        std::uint64_t ticket;
        runtime::Completion<void> go;
    };
    std::uint64_t m_tickets = 0;
    std::deque<Waiter> m_waiters;
};

} // namespace taldo::sync
