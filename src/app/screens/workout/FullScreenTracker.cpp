/*
 * Reduces the full-screen state of all top-level windows to one flag that QML can bind to.
 * refresh() scans the windows there are and the event filter catches those shown later; both go
 * through follow(), which connects a window once. After that, stateChanged() moves the flag on
 * real transitions.
 */
#include "app/screens/workout/FullScreenTracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace taldo::app {

FullScreenTracker::FullScreenTracker(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    refresh();
}

FullScreenTracker::~FullScreenTracker()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void FullScreenTracker::refresh()
{
    bool any = false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        follow(window);
        // follow() stands outside the `||`, so windows after the first full-screen one are
        // followed too.
        any = any || (window->windowStates() & Qt::WindowFullScreen);
    }
    set(any);
}

bool FullScreenTracker::eventFilter(QObject *watched, QEvent *event)
{
    // A window shown after the tracker was made is followed from then on.
    if (event->type() == QEvent::Show && watched->isWindowType())
        follow(static_cast<QWindow *>(watched));
    return false;
}

void FullScreenTracker::follow(QWindow *window)
{
    // A window gets a Show event each time it is shown again; without this check its connections
    // would pile up.
    if (m_windows.contains(window))
        return;
    m_windows.emplace(window, bool(window->windowStates() & Qt::WindowFullScreen));
    connect(window, &QWindow::windowStateChanged, this,
            [this, window](Qt::WindowState) { stateChanged(window, window->windowStates()); });
    // Only the address is used, as a key: the QWindow part is already gone when QObject emits
    // destroyed.
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.erase(window); });
}

void FullScreenTracker::stateChanged(QWindow *window, Qt::WindowStates states)
{
    const bool now = states & Qt::WindowFullScreen;
    bool &was = m_windows[window];
    // A change such as maximising must not touch the flag, which may stand for another window.
    if (now == was)
        return;
    was = now;
    set(now);
}

void FullScreenTracker::set(bool fullScreen)
{
    if (fullScreen == m_isFullScreen)
        return;
    m_isFullScreen = fullScreen;
    emit isFullScreenChanged();
}

} // namespace taldo::app
