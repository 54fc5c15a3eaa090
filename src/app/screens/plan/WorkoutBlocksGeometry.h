#pragma once

#include "core/plan/PlanHelpers.h"
#include "design/ColorScheme.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <string>
#include <vector>

class QPainter;

namespace taldo::app {

// The drawing of a workout's block chart, computed from its blocks: one bar
// per block along the time axis, as tall as its intensity (never less than
// 120 % of FTP on the scale, 4 points of headroom), coloured by zone, a
// dashed outline on open steps, and a bracket under each repeat group.
struct WorkoutBlocksGeometry {
    struct Bar {
        // Bottom left, top left, top right, bottom right.
        std::array<QPointF, 4> points;
        QColor fill;
        bool dashed = false;
        friend bool operator==(const Bar &, const Bar &) = default;
    };

    std::vector<Bar> bars;
    std::vector<QRectF> brackets;
    QColor outline;   // the dashed outline of open steps
    QColor bracket;

    static WorkoutBlocksGeometry layout(const std::vector<core::WorkoutBlock> &blocks, QSizeF size,
                                        design::ColorScheme scheme);
    static void paint(QPainter &painter, const WorkoutBlocksGeometry &geometry);

    // "Gráfico de bloques con 12 pasos".
    static std::string accessibleName(std::size_t blockCount);
    // Shown instead of the chart when there are no blocks.
    static constexpr const char *emptyText = "Sin estructura: rodaje libre.";
};

} // namespace taldo::app
