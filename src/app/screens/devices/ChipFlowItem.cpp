/*
 * Defers layout to Qt's polish step: changes to chips, spacing or width only request it, and
 * updatePolish then does the work once before the frame. The children's implicit sizes are the
 * input, and their positions and actual sizes are the output, so the layout does not feed on its
 * own result.
 */
#include "app/screens/devices/ChipFlowItem.h"

#include "app/screens/devices/ChipFlow.h"

#include <optional>

namespace taldo::app {

ChipFlowItem::ChipFlowItem(QQuickItem *parent) : QQuickItem(parent) {}

void ChipFlowItem::setSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void ChipFlowItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange && data.item) {
        // A chip that changes its text changes the lines.
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    }
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void ChipFlowItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is left out because the line breaks depend on width alone.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void ChipFlowItem::updatePolish()
{
    std::vector<QQuickItem *> chips;
    std::vector<ChipFlow::Size> sizes;
    for (QQuickItem *child : childItems()) {
        // A Repeater is a child too; it has no size of its own.
        if (!child->isVisible() || (child->implicitWidth() <= 0 && child->implicitHeight() <= 0))
            continue;
        // Both lists grow together, so index i means the same chip in each, and hidden children
        // take no space.
        chips.push_back(child);
        sizes.push_back({child->implicitWidth(), child->implicitHeight()});
    }
    // Without a width set, width() returns the implicit width, which would turn the last result
    // into a limit; widthValid tells the two cases apart.
    const std::optional<double> proposed = widthValid() ? std::optional<double>(width()) : std::nullopt;
    const auto fits = ChipFlow::sizeThatFits(proposed, sizes, m_spacing);
    // With no proposed width, the measured width of the single line is used, so nothing wraps here
    // either.
    const auto points = ChipFlow::place(proposed.value_or(fits.width), sizes, m_spacing);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        chips[i]->setPosition({points[i].x, points[i].y});
        chips[i]->setSize({sizes[i].width, sizes[i].height});
    }
    setImplicitSize(fits.width, fits.height);
}

} // namespace taldo::app
