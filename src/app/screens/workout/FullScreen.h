#pragma once

class QWindow;

namespace taldo::app {

// Switches a window of the application into or out of full screen: the
// window with the keyboard focus, else the main window, else the first
// visible top-level window. Main thread.
class FullScreen {
public:
    FullScreen() = delete;

    static void toggle();
    // The window that stands for the application (the one main shows).
    static void setMainWindow(QWindow *window);
    // The window toggle() acts on; none when no window is visible.
    static QWindow *target();
};

} // namespace taldo::app
