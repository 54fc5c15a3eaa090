#pragma once

#include "session/FrameClock.h"

#include <chrono>

namespace taldo::session {

// Frames at a fixed rate on a runtime clock, for a ride without a window to
// pace it. Each frames() stream is fed by its own task on the calling thread;
// frames that pass while its reader is busy are skipped, not queued. The
// stream ends when its reader drops it. The runtime clock must outlive the
// streams.
class TimerFrameClock final : public FrameClock {
public:
    static constexpr runtime::Duration sixtyHertz = std::chrono::nanoseconds(16'666'667);

    explicit TimerFrameClock(runtime::Clock &clock, runtime::Duration period = sixtyHertz)
        : m_clock(clock), m_period(period)
    {
    }

    runtime::Channel<runtime::MonotonicTime> frames() override;

private:
    runtime::Clock &m_clock;
    runtime::Duration m_period;
};

} // namespace taldo::session
