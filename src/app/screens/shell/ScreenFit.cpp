#include "app/screens/shell/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>

#include <algorithm>

namespace taldo::app {

namespace {
// Qt's own bound of a window's size: no largest size.
constexpr int largest = (1 << 24) - 1;
} // namespace

ScreenFit::ScreenFit(QObject *parent) : QObject(parent) {}

void ScreenFit::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window) {
        m_window->disconnect(this);
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window) {
        connect(m_window, &QWindow::screenChanged, this, &ScreenFit::follow);
        connect(m_window, &QWindow::visibleChanged, this, &ScreenFit::apply);
        // The frame's margins are known once the desktop has framed the window.
        m_window->installEventFilter(this);
        follow(m_window->screen());
    }
    emit windowChanged();
}

void ScreenFit::setDesigned(QSize size)
{
    if (size == m_designed)
        return;
    m_designed = size;
    emit designedChanged();
    apply();
}

void ScreenFit::setFixed(bool fixed)
{
    if (fixed == m_fixed)
        return;
    m_fixed = fixed;
    emit fixedChanged();
    apply();
}

void ScreenFit::componentComplete()
{
    m_complete = true;
    apply();
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_window->frameMargins() != m_frame)
        apply();
    return false;
}

void ScreenFit::follow(QScreen *screen)
{
    if (m_screen)
        m_screen->disconnect(this);
    m_screen = screen;
    if (m_screen)
        connect(m_screen, &QScreen::availableGeometryChanged, this, &ScreenFit::apply);
    apply();
}

QSize ScreenFit::fit(QSize designed, QSize room, QMargins frame)
{
    const int width = room.width() - frame.left() - frame.right();
    const int height = room.height() - frame.top() - frame.bottom();
    return {std::max(1, std::min(designed.width(), width)), std::max(1, std::min(designed.height(), height))};
}

QSize ScreenFit::least(QSize designed, QSize fitted)
{
    if (!imposesSizes())
        return fitted;
    // A Wayland client does not know what the desktop's panels take of the
    // screen, and a maximized state comes with the size that is left: where
    // the screen is short of the designed size, the window keeps no least
    // size that way.
    return {fitted.width() < designed.width() ? 1 : fitted.width(),
            fitted.height() < designed.height() ? 1 : fitted.height()};
}

bool ScreenFit::imposesSizes() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void ScreenFit::apply()
{
    // Before it is complete the window's declared sizes may still come.
    if (!m_complete || !m_window || m_designed.isEmpty())
        return;
    const QSize room = m_screen ? m_screen->availableGeometry().size() : m_designed;
    m_frame = m_window->frameMargins();
    const QSize fitted = fit(m_designed, room, m_frame);
    m_window->setMinimumSize(least(m_designed, fitted));
    if (m_fixed)
        m_window->setMaximumSize(imposesSizes() ? QSize(largest, largest) : fitted);
    // A window larger than the screen's room is brought inside it, and a
    // fixed one to its fitted size, unless the desktop itself sized it
    // (maximized, full screen).
    const bool sizedByDesktop = m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QSize inside = m_fixed ? fitted : fit(m_window->size(), room, m_frame);
    if (!sizedByDesktop && m_window->size() != inside)
        m_window->resize(inside);
    if (fitted != m_fitted) {
        m_fitted = fitted;
        emit fittedChanged();
    }
}

} // namespace taldo::app
