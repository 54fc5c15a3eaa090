/*
 * Queues a report on completion and on each scene change. The window is read when the report is
 * delivered, not when it was queued, so a quick move yields the latest one.
 */
#include "app/screens/workout/WindowAccessor.h"

#include <QPointer>
#include <QQuickWindow>

namespace taldo::app {

WindowAccessor::WindowAccessor(QQuickItem *parent) : QQuickItem(parent) {}

void WindowAccessor::componentComplete()
{
    QQuickItem::componentComplete();
    post();
}

void WindowAccessor::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        post();
}

void WindowAccessor::post()
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<WindowAccessor>(this)] {
            if (!self)
                return;
            QWindow *window = self->window();
            // The callback runs before the signal, and two posts in one turn report twice.
            if (self->onWindow)
                self->onWindow(window);
            emit self->windowReported(window);
        },
        Qt::QueuedConnection);
}

} // namespace taldo::app
