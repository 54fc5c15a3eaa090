#pragma once

// The one source of time of every component. Code never reads a system clock
// or creates a timer itself: it is given a Clock by its owner. Production code
// gets a RealClock; tests pass a ManualClock and step virtual time.
//
// Two kinds of time:
// - wall(): the calendar time, as the project's instant type. It can jump
//   (the user or NTP sets the system time).
// - now(): continuous monotonic time, on CLOCK_BOOTTIME: it never goes back and
//   keeps counting while the computer is suspended. Every deadline and sleep
//   is measured on it.
//
// The wall time is the core's Instant; only its inline members are used here,
// so the runtime stays below the core library while speaking its time type.

#include "core/support/Instant.h"
#include "runtime/Errors.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <stop_token>

namespace taldo::runtime {

// CLOCK_BOOTTIME as a std::chrono clock.
struct BootClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<BootClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

using Duration = std::chrono::nanoseconds;
using MonotonicTime = BootClock::time_point;

// Thread safety: wall() and now() may be called from any thread; a sleep may be
// awaited on any thread that runs an event loop and resumes on that thread.
class Clock {
public:
    virtual ~Clock() = default;

    virtual core::Instant wall() const = 0;
    virtual MonotonicTime now() const = 0;

    // Ends once `deadline` (or now() + `duration`) is reached. A deadline that
    // has already passed ends at once, without suspending. A stop request ends
    // the wait with CancelledError, also when it came before the call.
    QCoro::Task<void> sleep(MonotonicTime deadline, std::stop_token stop = {})
    {
        return sleepUntil(deadline, std::move(stop));
    }
    QCoro::Task<void> sleep(Duration duration, std::stop_token stop = {})
    {
        return sleepUntil(now() + duration, std::move(stop));
    }

protected:
    virtual QCoro::Task<void> sleepUntil(MonotonicTime deadline, std::stop_token stop) = 0;
};

} // namespace taldo::runtime
