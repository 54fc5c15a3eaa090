#pragma once

#include "session/FrameClock.h"

#include <QPointer>
#include <QQuickWindow>

namespace taldo::app {

// The ride's pace: one tick per refresh of the screen the main window is on
// (60 a second without a window or a rate the screen reports), from a timer
// on the runtime clock. A tick only says that a frame could be drawn now: the
// clock never asks the window to draw, so the window draws when something it
// shows has changed and stays still on a steady ride. Each frames() stream
// has its own timer, on the thread that called frames(), and stops it when
// its reader drops it. The clock must outlive the streams.
class DisplayLinkFrameClock final : public session::FrameClock {
public:
    DisplayLinkFrameClock(QPointer<QQuickWindow> window, runtime::Clock &clock) : m_window(window), m_clock(clock) {}

    runtime::Channel<runtime::MonotonicTime> frames() override;

    // The time between two refreshes of the screen `window` is on.
    static runtime::Duration refreshPeriod(const QWindow *window);

private:
    QPointer<QQuickWindow> m_window;
    runtime::Clock &m_clock;
};

} // namespace taldo::app
