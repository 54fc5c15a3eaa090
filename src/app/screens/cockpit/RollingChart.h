#pragma once

#include "app/screens/cockpit/ChartPoint.h"
#include "design/ColorScheme.h"

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <string>
#include <vector>

class QPainter;

namespace taldo::app {

// The last ten minutes of the ride over one plot: the target as steps, the
// measured power (both on one scale topped at 1.15 × the larger of 100 W and
// the highest value) and the heart rate on its own axis from 60 bpm to the
// larger of the highest rate + 10 and 200. The newest second is on the right
// edge; a second without a value lifts that line's pen.
struct RollingChart {
    struct Legend {
        QString text;  // upper-cased
        QColor color;
        friend bool operator==(const Legend &, const Legend &) = default;
    };

    static constexpr double windowSeconds = 600;
    static constexpr double targetWidth = 2;
    static constexpr double lineWidth = 1.5;
    static constexpr double radius = 8;

    std::vector<QLineF> grid;  // the three grid lines; none without points
    QColor gridColor;
    QPainterPath target;
    QColor targetColor;
    QPainterPath power;
    QColor powerColor;
    QPainterPath hr;
    QColor hrColor;
    double powerTop = 0;  // W at the top edge
    double hrTop = 0;     // bpm at the top edge
    std::vector<Legend> legend;

    static bool hasHR(const std::vector<ChartPoint> &points);
    static std::vector<Legend> legendFor(bool hasHR, design::ColorScheme scheme);
    static std::string accessibleName(bool hasHR);
    static RollingChart geometry(const std::vector<ChartPoint> &points, QSizeF size, design::ColorScheme scheme);
    void paint(QPainter &painter) const;

    friend bool operator==(const RollingChart &, const RollingChart &) = default;
};

} // namespace taldo::app
