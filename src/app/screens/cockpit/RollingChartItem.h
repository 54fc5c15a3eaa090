#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/ChartPoint.h"
#include "app/screens/cockpit/RollingChart.h"

#include <vector>

namespace taldo::app {

// Paints the rolling chart's plot. The geometry is recomputed when the
// points, the size or the scheme change, and the item repaints only when it
// differs: at most once a ride second. Main thread.
class RollingChartItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY schemeChanged)

public:
    explicit RollingChartItem(QQuickItem *parent = nullptr);

    QVariant points() const { return QVariant::fromValue(points_); }
    void setPoints(const QVariant &points);
    int scheme() const { return scheme_; }
    void setScheme(int scheme);

    const RollingChart &geometry() const { return geometry_; }
    int updates() const { return updates_; }

    void paint(QPainter *painter) override;

signals:
    void pointsChanged();
    void schemeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void relayout();

    std::vector<ChartPoint> points_;
    int scheme_ = 1;
    RollingChart geometry_;
    int updates_ = 0;
};

} // namespace taldo::app

Q_DECLARE_METATYPE(std::vector<taldo::app::ChartPoint>)
