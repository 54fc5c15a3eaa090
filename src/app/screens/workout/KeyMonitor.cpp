#include "app/screens/workout/KeyMonitor.h"

#include "app/screens/workout/OverlayCount.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace taldo::app {

namespace {
// A sheet, menu or popover that took the keyboard lives in the window's
// popup layer: whichever it is, the keys typed there are its own.
bool focusInPopupLayer(const QWindow *window)
{
    const auto *quick = qobject_cast<const QQuickWindow *>(window);
    for (QQuickItem *item = quick ? quick->activeFocusItem() : nullptr; item; item = item->parentItem())
        if (item->inherits("QQuickOverlay"))
            return true;
    return false;
}
} // namespace

KeyMonitor::KeyMonitor(std::shared_ptr<RideWindowBox> rideWindow, std::function<void(ShortcutAction)> perform,
                       QObject *parent)
    : QObject(parent), m_rideWindow(std::move(rideWindow)), m_perform(std::move(perform))
{
}

KeyMonitor::~KeyMonitor() { remove(); }

std::optional<ShortcutAction> KeyMonitor::decide(const ShortcutMap &map, const KeyScene &scene, const KeyPress &press)
{
    if (!scene.inRideWindow || scene.overlayOpen || scene.focusTakesText || press.autoRepeat)
        return std::nullopt;
    return map.action(press.key, press.text, press.modifiers);
}

KeyScene KeyMonitor::sceneOf(const QWindow *window, const RideWindowBox &rideWindow)
{
    KeyScene scene;
    scene.inRideWindow = window && rideWindow.window && window == rideWindow.window.data();
    if (!scene.inRideWindow)
        return scene;
    scene.overlayOpen = OverlayCount::openOver(window) > 0 || focusInPopupLayer(window);
    if (QObject *focus = window->focusObject()) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(focus, &query);
        scene.focusTakesText = query.value(Qt::ImEnabled).toBool();
    }
    return scene;
}

void KeyMonitor::setMap(ShortcutMap map)
{
    if (map == m_map)
        return;
    const bool wasInstalled = m_installed;
    remove();
    m_map = std::move(map);
    if (wasInstalled)
        install();
}

void KeyMonitor::install()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void KeyMonitor::remove()
{
    if (!m_installed)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    m_installed = false;
}

bool KeyMonitor::handle(const KeyPress &press)
{
    KeyScene scene;
    scene.inRideWindow = true;
    // A popover that leaves the focus on the cockpit still owns the keys.
    scene.overlayOpen = OverlayCount::openOver(m_rideWindow->window.data()) > 0;
    const auto action = decide(m_map, scene, press);
    if (action && m_perform)
        m_perform(*action);
    return action.has_value();
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A press reaches the window first and then, sent again, the focused
    // item: only the window's delivery is looked at.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const KeyPress press{key->key(), key->text(), key->modifiers(), key->isAutoRepeat()};
    const auto action = decide(m_map, sceneOf(static_cast<QWindow *>(watched), *m_rideWindow), press);
    if (!action)
        return false;
    if (m_perform)
        m_perform(*action);
    return true;
}

} // namespace taldo::app
