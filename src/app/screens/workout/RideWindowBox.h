#pragma once

#include <QPointer>
#include <QWindow>

namespace taldo::app {

// The window the ride is shown in, shared by whoever reports it and the key
// monitor that compares events against it; empties itself when the window goes.
struct RideWindowBox {
    QPointer<QWindow> window;
};

} // namespace taldo::app
