/*
 * Picks the window to act on anew at each toggle, and reads its present state from the window
 * itself instead of keeping a flag.
 */
#include "app/screens/workout/FullScreen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace taldo::app {

namespace {
// Becomes null when the window is destroyed, so target() moves on to the visible windows.
QPointer<QWindow> mainWindow;
}

void FullScreen::setMainWindow(QWindow *window) { mainWindow = window; }

QWindow *FullScreen::target()
{
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus;
    if (mainWindow)
        return mainWindow;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            return window;
    return nullptr;
}

void FullScreen::toggle()
{
    QWindow *window = target();
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowFullScreen)
        window->showNormal();
    else
        window->showFullScreen();
}

} // namespace taldo::app
