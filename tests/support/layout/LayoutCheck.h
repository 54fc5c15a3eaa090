#pragma once

// The layout walk for the Qt Quick tests: a test main sets one on its engine
// as `layoutCheck`, and a test asks it what is wrong with a screen:
//     compare(layoutCheck.faults(view).join("\n"), "", "what is not whole")

#include <QObject>
#include <QStringList>

namespace taldo::app::test {

class LayoutCheck : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Every fault of the visible controls in `item` and what it holds, one
    // line each, measured against the item itself as the screen; none when
    // all is whole and within reach.
    Q_INVOKABLE QStringList faults(QObject *item) const;
};

} // namespace taldo::app::test
