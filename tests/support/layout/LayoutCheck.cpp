/*
 * Hands a screen to layoutFaults() with its own scene rectangle as the bounds; a null or non-Quick
 * object gives one fault line, never an empty, passing list.
 */
#include "support/layout/LayoutCheck.h"

#include "support/layout/LayoutWalk.h"

namespace taldo::app::test {

QStringList LayoutCheck::faults(QObject *item) const
{
    const auto *root = qobject_cast<const QQuickItem *>(item);
    if (!root)
        return {QStringLiteral("%1: is not an item of a screen").arg(item ? layoutwalk::typeName(item) : QStringLiteral("null"))};
    return layoutFaults(*root, root->mapRectToScene(QRectF(0, 0, root->width(), root->height())),
                        QStringLiteral("its screen %1").arg(layoutwalk::describe(root)));
}

} // namespace taldo::app::test
