#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/ZoneRef.h"
#include "core/program/TrainerProgram.h"
#include "design/ColorScheme.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The strip under a tile figure: a rounded bar in the zone's colour (line-200
// without a zone), the zone's name and an optional trailing text, 8 points
// apart in a row 1.3 × size high.
struct ZoneBand {
    Q_GADGET
    QML_VALUE_TYPE(zoneBand)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QColor barColor MEMBER barColor)
    Q_PROPERTY(qreal barHeight MEMBER barHeight)
    Q_PROPERTY(qreal barMinimumWidth MEMBER barMinimumWidth)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QColor labelColor MEMBER labelColor)
    Q_PROPERTY(QString trailing MEMBER trailing)
    Q_PROPERTY(QColor trailingColor MEMBER trailingColor)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(qreal height MEMBER height)

public:
    static constexpr double spacing = 8;
    static constexpr double barRadius = 2;
    static constexpr double trailingMinimumScale = 0.6;

    bool shown = false;
    QColor barColor;
    qreal barHeight = 0;
    qreal barMinimumWidth = 0;
    QString label;     // empty without a zone
    QColor labelColor;
    QString trailing;  // empty without a trailing text
    QColor trailingColor;
    qreal size = 0;
    qreal height = 0;

    static ZoneBand make(const std::optional<ZoneRef> &zone, const std::vector<core::Zone> &zones, double size,
                         const std::optional<std::string> &trailing, const std::optional<QColor> &trailingColor,
                         design::ColorScheme scheme);

    bool operator==(const ZoneBand &) const = default;
};

} // namespace taldo::app
