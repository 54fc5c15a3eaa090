#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// Brings a part of a view into sight for the view itself, when what it
// shows comes where the person may not be looking (a line told after a
// click, at the foot of a card): each scrolling view around the item moves
// by the rule the keyboard focus follows (FocusInView), the least that shows
// it whole. Every layout and positioner of the outermost view around it is
// brought up to date first, not only those that hold it (a column above it
// whose list changed in the same turn moves it too), so an item that has
// only just appeared is measured where it will be drawn. Main thread.
class ScrollIntoView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void reveal(QQuickItem *item);
};

} // namespace taldo::app
