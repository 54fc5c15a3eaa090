#include "app/screens/shell/ScrollIntoView.h"

#include "app/screens/shell/FocusInView.h"

namespace taldo::app {

namespace {

// Brings `item` and the shown items under it up to date, each after the
// items it holds, as the window's next polish would: a layout reads the
// implicit sizes of the columns, rows and layouts in its cells, and a column
// whose list has just made its items has no height of them until it is
// polished.
void polishTree(QQuickItem *item)
{
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (child->isVisible())
            polishTree(child);
    item->ensurePolished();
}

} // namespace

void ScrollIntoView::reveal(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return;
    // Everything that can move the item lies in the outermost view around
    // it: the siblings above it as much as the layouts that hold it.
    QQuickItem *outermost = item;
    for (QQuickItem *it = item->parentItem(); it; it = it->parentItem())
        if (it->inherits("QQuickFlickable"))
            outermost = it;
    // A layout gives its items their widths, and a text given another width
    // can take another height: again, until the item stays where it is.
    QRectF place;
    for (int pass = 0; pass < 4; ++pass) {
        polishTree(outermost);
        for (QQuickItem *it = outermost->parentItem(); it; it = it->parentItem())
            it->ensurePolished();
        const QRectF now = item->mapRectToItem(outermost, QRectF(0, 0, item->width(), item->height()));
        if (pass > 0 && now == place)
            break;
        place = now;
    }
    FocusInView::reveal(item);
}

} // namespace taldo::app
