/*
 * Connects the rolling chart to QML. New points, a new scheme or a new size lead to relayout(),
 * which rebuilds the whole chart and keeps it only if it differs; paint() draws the stored one.
 */
#include "app/screens/cockpit/RollingChartItem.h"

namespace taldo::app {

RollingChartItem::RollingChartItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void RollingChartItem::setPoints(const QVariant &points)
{
    // A variant that holds no point list converts to an empty one, which clears the lines.
    auto list = points.value<std::vector<ChartPoint>>();
    if (list == points_)
        return;
    points_ = std::move(list);
    emit pointsChanged();
    relayout();
}

void RollingChartItem::setScheme(int scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged();
    relayout();
}

void RollingChartItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void RollingChartItem::relayout()
{
    // Any scheme other than 0 is dark, so going from 1 to 2 signals a change but repaints nothing.
    auto next = RollingChart::geometry(points_, size(),
                                       scheme_ == 0 ? design::ColorScheme::light : design::ColorScheme::dark);
    if (next == geometry_)
        return;
    geometry_ = std::move(next);
    ++updates_;
    update();
}

void RollingChartItem::paint(QPainter *painter) { geometry_.paint(*painter); }

} // namespace taldo::app
