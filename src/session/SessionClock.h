#pragma once

// The one source of time of a ride session: monotonic instants, wall-clock
// milliseconds and the once-a-second tick. The session never reads a clock
// or arms a timer itself. The application gives it a RealClock over the
// system's clocks; a whole ride in a test runs on a RealClock over the
// runtime's ManualClock, and single ticks are driven by the session's own
// ManualClock.

#include "runtime/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace taldo::session {

// A scheduled handler; cancel() stops it.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
};

class SessionClock {
public:
    using Handler = std::function<void()>;

    virtual ~SessionClock() = default;

    // Continuous monotonic time (keeps counting while the computer sleeps).
    virtual runtime::MonotonicTime now() const = 0;
    // Wall-clock milliseconds since 1970, rounded down.
    virtual std::int64_t wallMs() const = 0;
    // Calls `handler` once per `every`; see the implementations for where and when.
    virtual std::unique_ptr<Cancellable> schedule(runtime::Duration every, Handler handler) = 0;
    // The runtime clock behind this one: device stamps, issue stamps,
    // latencies and the waits of the session's tasks are measured on it.
    virtual runtime::Clock &system() const = 0;

    // A duration in whole milliseconds, halves away from zero.
    static std::int64_t milliseconds(runtime::Duration d)
    {
        const std::int64_t whole = d.count() / 1'000'000;
        const std::int64_t rest = d.count() % 1'000'000;
        return whole + (rest >= 500'000 ? 1 : rest <= -500'000 ? -1 : 0);
    }
};

} // namespace taldo::session
