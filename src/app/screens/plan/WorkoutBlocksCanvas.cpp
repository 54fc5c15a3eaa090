/*
 * Holds the blocks and scheme set from QML and redraws when either changes. The setters ignore
 * equal values, otherwise store, signal and request a repaint. Layout is recomputed in each paint
 * from the current item size, so no stored geometry can go stale after a resize.
 */
#include "app/screens/plan/WorkoutBlocksCanvas.h"

#include "app/screens/plan/WorkoutBlocksGeometry.h"

namespace taldo::app {

WorkoutBlocksCanvas::WorkoutBlocksCanvas(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void WorkoutBlocksCanvas::setBlocks(const QVariant &blocks)
{
    // A variant that cannot convert to this type yields an empty vector, which clears the chart.
    auto list = blocks.value<std::vector<core::WorkoutBlock>>();
    if (list == m_blocks)
        return;
    m_blocks = std::move(list);
    emit blocksChanged();
    update();
}

void WorkoutBlocksCanvas::setScheme(int scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit schemeChanged();
    update();
}

QString WorkoutBlocksCanvas::accessibleName() const
{
    return QString::fromStdString(WorkoutBlocksGeometry::accessibleName(m_blocks.size()));
}

QString WorkoutBlocksCanvas::emptyText() { return QString::fromUtf8(WorkoutBlocksGeometry::emptyText); }

void WorkoutBlocksCanvas::paint(QPainter *painter)
{
    // Any value other than 0 paints dark.
    const auto scheme = m_scheme == 0 ? design::ColorScheme::light : design::ColorScheme::dark;
    WorkoutBlocksGeometry::paint(*painter, WorkoutBlocksGeometry::layout(m_blocks, size(), scheme));
}

} // namespace taldo::app
