#pragma once

#include "runtime/Clock.h"

namespace taldo::runtime {

// The system's clocks. A sleep is a precise QTimer on the waiting thread's
// event loop, re-checked against CLOCK_BOOTTIME at least once a second, so a
// deadline that passes while the computer is suspended ends the sleep soon
// after wake-up instead of one full sleep later. Stateless: one instance may be
// shared by every thread.
class RealClock final : public Clock {
public:
    core::Instant wall() const override;
    MonotonicTime now() const override;

protected:
    QCoro::Task<void> sleepUntil(MonotonicTime deadline, std::stop_token stop) override;
};

} // namespace taldo::runtime
