/*
 * A clock moved by hand, whose handlers run only on request. Time and handlers sit in a shared
 * block behind a mutex; cancel handles refer to it weakly, so they may outlive the clock. The lock
 * is released before handlers run or the inner clock moves.
 */
#include "session/ManualClock.h"

#include <vector>

namespace taldo::session {

namespace {

class Handle final : public Cancellable {
public:
    explicit Handle(std::function<void()> onCancel) : m_onCancel(std::move(onCancel)) {}
    void cancel() override
    {
        if (m_onCancel)
            m_onCancel();
    }

private:
    std::function<void()> m_onCancel;
};

} // namespace

// m_base is read from m_system, which must therefore be declared before it.
ManualClock::ManualClock(std::int64_t wallMs)
    : m_system(core::Instant::fromUnixMilliseconds(wallMs)), m_base(m_system.now())
{
    m_shared->wall = wallMs;
}

runtime::MonotonicTime ManualClock::now() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_base + m_shared->offset;
}

std::int64_t ManualClock::wallMs() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->wall;
}

std::unique_ptr<Cancellable> ManualClock::schedule(runtime::Duration, Handler handler)
{
    // A fresh key per call lets the same handler be registered more than once.
    const auto key = core::Uuid::random();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->handlers.emplace(key, std::move(handler));
    }
    std::weak_ptr<Shared> weak = m_shared;
    return std::make_unique<Handle>([weak, key] {
        auto shared = weak.lock();
        if (!shared)
            return;
        // Destroying a handler can run destructors of its captures; under the lock, one that used
        // this clock would deadlock.
        Handler removed;
        std::lock_guard lock(shared->mutex);
        if (auto it = shared->handlers.find(key); it != shared->handlers.end()) {
            removed = std::move(it->second);
            shared->handlers.erase(it);
        }
        // `removed` goes after the lock, in reverse declaration order.
    });
}

void ManualClock::advance(runtime::Duration by)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->offset += by;
        m_shared->wall += milliseconds(by);
    }
    // Moved last, so that sleeps resumed here already read the new time from now().
    m_system.advance(by);
}

void ManualClock::setWall(std::int64_t ms)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wall = ms;
    }
    m_system.setWall(core::Instant::fromUnixMilliseconds(ms));
}

void ManualClock::fire()
{
    // Handlers may change the map while the copies run: one added now waits for the next fire(),
    // one cancelled now still runs this time.
    std::vector<Handler> copies;
    {
        std::lock_guard lock(m_shared->mutex);
        for (const auto &[key, handler] : m_shared->handlers)
            copies.push_back(handler);
    }
    for (auto &handler : copies)
        handler();
}

} // namespace taldo::session
