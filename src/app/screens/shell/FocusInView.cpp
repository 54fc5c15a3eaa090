/*
 * Follows the active focus of one window and scrolls the views around the focused item. Entering a
 * scene connects to that window's focus signal; each focus change that the keyboard caused stores
 * the item in m_waiting and starts a reveal. The reveal walks up the parents and either finishes
 * or meets a moving view, in which case it runs again from the start once that view stops. A new
 * focus or another window drops the wait.
 */
#include "app/screens/shell/FocusInView.h"

#include "app/support/ScrollReveal.h"
#include "design/FocusRing.h"

#include <QQuickWindow>

namespace taldo::app {

namespace {

// Flickable.flickableDirection.
enum FlickDirection { autoDirection = 0, horizontalFlick = 1, verticalFlick = 2, bothDirections = 3 };

// Flickable's C++ class is not public in Qt, so its values are read as properties by name; one
// that does not exist reads as 0.
double number(const QObject *object, const char *name) { return object->property(name).toDouble(); }

// A Flickable, or a view built on one (a ListView, a GridView, the one
// inside a ScrollView).
bool isScrollingView(const QQuickItem *item) { return item->inherits("QQuickFlickable"); }

// Whether `view` scrolls along the axis, as it lets a person flick it.
bool scrollsAlong(const QQuickItem *view, bool vertical)
{
    switch (view->property("flickableDirection").toInt()) {
    case horizontalFlick:
        return !vertical;
    case verticalFlick:
        return vertical;
    case bothDirections:
        return true;
    default:
        // The automatic directions count as scrolling only where the content is larger than the
        // view: content 400 high in a view 400 high does not scroll.
        return vertical ? number(view, "contentHeight") > view->height()
                        : number(view, "contentWidth") > view->width();
    }
}

// Moves `view` along one axis to show the span [start, end] of its content.
void moveAlong(QQuickItem *view, bool vertical, double start, double end)
{
    const char *position = vertical ? "contentY" : "contentX";
    const double length = vertical ? view->height() : view->width();
    const double content = number(view, vertical ? "contentHeight" : "contentWidth");
    const double origin = number(view, vertical ? "originY" : "originX");
    const double before = number(view, vertical ? "topMargin" : "leftMargin");
    const double after = number(view, vertical ? "bottomMargin" : "rightMargin");
    // The last two values bound the position. With origin 0, content 1000, length 400 and margins
    // of 20 on both sides, it runs from -20 to 0 + 1000 + 20 - 400 = 620. The origin counts
    // because a ListView's content need not start at 0.
    const ScrollReveal::Axis axis{number(view, position), length, origin - before,
                                  origin + content + after - length};
    const double target = ScrollReveal::position(axis, start, end);
    if (target != axis.position)
        view->setProperty(position, target);
}

} // namespace

FocusInView::FocusInView(QQuickItem *parent) : QQuickItem(parent) {}

void FocusInView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow(value.window);
}

void FocusInView::follow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // The old window's signals must go first, or its focus changes would still arrive here. On
    // leaving a scene the window is null and nothing is connected again.
    disconnect(m_focus);
    disconnect(m_stopped);
    m_waiting = nullptr;
    m_window = window;
    if (window)
        m_focus = connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusInView::focusChanged);
}

void FocusInView::focusChanged()
{
    disconnect(m_stopped);
    m_waiting = nullptr;
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    // The window's content item holds the focus when no control does, so there is nothing to show.
    if (!item || item == m_window->contentItem() || !focusedByKeyboard(item))
        return;
    m_waiting = item;
    revealFocus();
}

void FocusInView::revealFocus()
{
    disconnect(m_stopped);
    // The wait may end after the focus has moved on or the item was destroyed, which clears the
    // QPointer.
    if (!m_waiting || !m_window || m_window->activeFocusItem() != m_waiting)
        return;
    // The string form of connect is needed because the view is known only as a QQuickItem, which
    // has no movementEnded. The connection serves once: the next call drops it first.
    if (QQuickItem *moving = reveal(m_waiting))
        m_stopped = connect(moving, SIGNAL(movementEnded()), this, SLOT(revealFocus()));
    else
        m_waiting = nullptr;
}

bool FocusInView::focusedByKeyboard(QQuickItem *item)
{
    // The focused item may be an inner part without a focusReason, so the focus scopes around it
    // are asked in turn. The nearest recorded reason decides, and the climb ends at the first item
    // without active focus.
    for (QQuickItem *it = item; it && it->hasActiveFocus(); it = it->parentItem()) {
        const QVariant reason = it->property("focusReason");
        if (reason.isValid())
            return design::FocusRing::shown(true, static_cast<Qt::FocusReason>(reason.toInt()));
    }
    return false;
}

QQuickItem *FocusInView::reveal(QQuickItem *item)
{
    // The part to show, in the coordinates of `from`: first the control,
    // then what each view shows of it, for the view around that one.
    QQuickItem *from = item;
    QRectF part(0, 0, item->width(), item->height());
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!isScrollingView(view))
            continue;
        if (view->property("moving").toBool())
            return view;
        if (auto *content = view->property("contentItem").value<QQuickItem *>()) {
            const QRectF inContent = from->mapRectToItem(content, part);
            if (scrollsAlong(view, false))
                moveAlong(view, false, inContent.left(), inContent.right());
            if (scrollsAlong(view, true))
                moveAlong(view, true, inContent.top(), inContent.bottom());
        }
        // Measured after the move, so the outer view gets the place the part has now.
        const QRectF inView = from->mapRectToItem(view, part);
        const QRectF shown = inView & QRectF(0, 0, view->width(), view->height());
        // An item 300 high in a view 200 high passes on only the 200 that show. If nothing shows,
        // the whole rectangle is kept, so that the outer views still have a target.
        part = shown.isEmpty() ? inView : shown;
        from = view;
    }
    return nullptr;
}

} // namespace taldo::app
