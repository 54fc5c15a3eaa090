#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace taldo::app {

// Keeps the control that the keyboard focuses in view, in every scrolling
// view of the window this invisible item lives in: pages, lists, the week
// that scrolls sideways, and the sheets of the window's overlay. Focus
// that comes by Tab, Shift+Tab or a shortcut (the focus that shows the
// focus ring) moves each view around the control, the innermost first, the
// least that shows it whole with room for its ring, never beyond the
// content (ScrollReveal). Focus from a click moves nothing: the control is
// under the pointer, and the page must not jump there. A view that is still
// moving (dragged, flicking) ends its move first. Main thread.
class FocusInView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FocusInView(QQuickItem *parent = nullptr);

    // Moves the views around `item`, the innermost first, to show it; stops
    // at a view that is moving, and answers it (none when all are done).
    static QQuickItem *reveal(QQuickItem *item);

    // Whether the keyboard brought the focus `item` holds: the reason the
    // control, or the control around it that holds the focus, recorded.
    static bool focusedByKeyboard(QQuickItem *item);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private Q_SLOTS:
    // Shows the control waiting for it, or waits for a moving view around it.
    void revealFocus();

private:
    void follow(QQuickWindow *window);
    void focusChanged();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focus;
    // To a moving view's movementEnded, while the focused control waits for it.
    QMetaObject::Connection m_stopped;
    QPointer<QQuickItem> m_waiting;
};

} // namespace taldo::app
