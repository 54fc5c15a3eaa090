#include "app/screens/shell/ScrollIntoView.h"

#include "app/screens/shell/FocusInView.h"

namespace taldo::app {

void ScrollIntoView::reveal(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return;
    // The innermost first, so that each layout around it sees its size.
    for (QQuickItem *it = item; it; it = it->parentItem())
        it->ensurePolished();
    FocusInView::reveal(item);
}

} // namespace taldo::app
