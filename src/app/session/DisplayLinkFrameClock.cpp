#include "app/session/DisplayLinkFrameClock.h"

#include "session/TimerFrameClock.h"

#include <QScreen>

#include <chrono>
#include <cmath>

namespace taldo::app {

runtime::Duration DisplayLinkFrameClock::refreshPeriod(const QWindow *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    const qreal hertz = screen ? screen->refreshRate() : 0;
    // A screen that reports no rate, or an absurd one, is taken at 60 Hz.
    if (!std::isfinite(hertz) || hertz < 10 || hertz > 1000)
        return session::TimerFrameClock::sixtyHertz;
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(1.0 / hertz));
}

runtime::Channel<runtime::MonotonicTime> DisplayLinkFrameClock::frames()
{
    return session::TimerFrameClock(m_clock, refreshPeriod(m_window)).frames();
}

} // namespace taldo::app
