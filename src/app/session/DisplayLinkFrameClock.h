#pragma once

#include "session/FrameClock.h"

#include <QPointer>
#include <QQuickWindow>

namespace taldo::app {

// The ride's pace: one tick per frame the main window swaps, each tick
// asking the window for the next frame so that it keeps drawing. While the
// window is not exposed (hidden, minimised, no window yet) or draws nothing
// for a moment, a 16.667 ms timer on the clock ticks in its place, so the
// ride's countdown and sounds go on. Each frames() stream has its own
// connection and timer and stops both when its reader drops it; the timer
// runs on the thread that called frames(). The clock must outlive the streams.
class DisplayLinkFrameClock final : public session::FrameClock {
public:
    // A frame swapped this recently keeps the timer quiet.
    static constexpr runtime::Duration swapFresh = std::chrono::milliseconds(50);

    DisplayLinkFrameClock(QPointer<QQuickWindow> window, runtime::Clock &clock) : m_window(window), m_clock(clock) {}

    runtime::Channel<runtime::MonotonicTime> frames() override;

private:
    QPointer<QQuickWindow> m_window;
    runtime::Clock &m_clock;
};

} // namespace taldo::app
