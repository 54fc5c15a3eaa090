#pragma once

#include "session/SessionClock.h"

namespace taldo::session {

// The session clock of a real ride, over a runtime clock (the system's, or
// the runtime's ManualClock for a whole ride in virtual time). The runtime
// clock must outlive this clock and every handle it gave out.
//
// schedule() runs its handler on the thread that called it (the session's),
// from that thread's event loop, just after each wall-clock multiple of the
// period counted from 1970: each boundary is taken from the wall time and
// slept for on the monotonic clock. Woken short of the boundary by less than
// a period (the wall clock was slewed back), it sleeps the rest, so no run
// comes early; woken short by a period or more (the wall clock was set back),
// it runs at once. Boundaries that pass while the handler runs are skipped.
class RealClock final : public SessionClock {
public:
    explicit RealClock(runtime::Clock &system) : m_system(system) {}

    runtime::MonotonicTime now() const override { return m_system.now(); }
    std::int64_t wallMs() const override;
    // The handle stops the runs when cancelled or destroyed.
    std::unique_ptr<Cancellable> schedule(runtime::Duration every, Handler handler) override;
    runtime::Clock &system() const override { return m_system; }

    // The period of a schedule in whole milliseconds: halves away from zero, at least 1.
    static std::int64_t periodMs(runtime::Duration every);

private:
    runtime::Clock &m_system;
};

} // namespace taldo::session
