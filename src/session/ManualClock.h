#pragma once

#include "core/support/Uuid.h"
#include "runtime/ManualClock.h"
#include "session/SessionClock.h"

#include <map>
#include <memory>
#include <mutex>

namespace taldo::session {

// A session clock for tests: time moves only by advance() and setWall(), and
// scheduled handlers run only when fire() is called (once per call, whatever
// their period). It owns the runtime ManualClock it gives as system(): both
// report the same monotonic time, and advance() moves both.
//
// now() and wallMs() may be read from any thread; a handler may schedule,
// cancel, advance or read the clock, since none runs under its lock.
class ManualClock final : public SessionClock {
public:
    explicit ManualClock(std::int64_t wallMs);

    runtime::MonotonicTime now() const override;
    std::int64_t wallMs() const override;
    // The handle's cancel() unregisters the handler; dropping the handle does not.
    std::unique_ptr<Cancellable> schedule(runtime::Duration every, Handler handler) override;
    runtime::Clock &system() const override { return m_system; }

    // Moves the monotonic time by `by` and the wall time by `by` in whole
    // milliseconds (halves away from zero); then advances system(), which
    // resumes its due sleeps. Runs no scheduled handler.
    void advance(runtime::Duration by);
    // A jump of the wall clock alone (system()'s wall follows it).
    void setWall(std::int64_t ms);
    // Calls every registered handler once, in no promised order.
    void fire();

private:
    struct Shared {
        std::mutex mutex;
        runtime::Duration offset{};
        std::int64_t wall = 0;
        std::map<core::Uuid, Handler> handlers;
    };

    mutable runtime::ManualClock m_system;
    const runtime::MonotonicTime m_base;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace taldo::session
