#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/MonoFigure.h"
#include "app/screens/cockpit/TileNote.h"
#include "app/screens/cockpit/WorkoutTile.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"
#include "session/Snapshot.h"

#include <cstdint>
#include <optional>

namespace taldo::app {

// The "Objetivo" tile: what the trainer is asked to hold (watts with the live
// difference of the 3-second power, the grade, the resistance, or a maximum
// effort's reference), the mode line and what the trainer reports.
struct TargetTile {
    Q_GADGET
    QML_VALUE_TYPE(targetTile)
    Q_PROPERTY(taldo::app::WorkoutTile frame MEMBER frame)
    Q_PROPERTY(taldo::app::MonoFigure figure MEMBER figure)
    Q_PROPERTY(QString delta MEMBER delta)
    Q_PROPERTY(QColor deltaColor MEMBER deltaColor)
    Q_PROPERTY(qreal deltaSize MEMBER deltaSize)
    Q_PROPERTY(taldo::app::TileNote modeLine MEMBER modeLine)
    Q_PROPERTY(taldo::app::TileNote trainerLine MEMBER trainerLine)
    Q_PROPERTY(bool mismatchDot MEMBER mismatchDot)
    Q_PROPERTY(QColor dotColor MEMBER dotColor)
    Q_PROPERTY(qreal dotSize MEMBER dotSize)
    Q_PROPERTY(QString chip MEMBER chip)
    Q_PROPERTY(qreal chipSize MEMBER chipSize)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    static constexpr double deltaSpacing = 10;
    static constexpr const char *mismatchName = "El revavez no confirmó el último comando";

    WorkoutTile frame;
    MonoFigure figure;
    QString delta;  // "+12 W" beside the watts; empty when not shown
    QColor deltaColor;
    qreal deltaSize = 0;
    TileNote modeLine;
    TileNote trainerLine;
    bool mismatchDot = false;
    QColor dotColor;
    qreal dotSize = 0;
    QString chip;   // the warn chip of a maximum effort; empty otherwise
    qreal chipSize = 0;
    // The tile read as one element: "Objetivo: 125 W, +4 W, ERG · 100 %,
    // Revavez: ERG 125 W", then the chip and the warning its dot gives.
    QString accessibleName;

    // Setpoint, else target, else (free mode) the current step's low bound.
    static std::optional<std::int64_t> shownTarget(const session::Snapshot &snapshot);
    // The control mode the trainer is held in, which the ride's header and
    // this tile name: the ride's mode, except once a workout's last step is
    // over, when ERG has no set point left and the trainer rides on in
    // simulation at the ride's grade (as its trainer line reports).
    static store::ControlMode modeInForce(const session::Snapshot &snapshot);

    static TargetTile make(const session::Snapshot &snapshot, double size, const design::CockpitText &text,
                           design::ColorScheme scheme);

    bool operator==(const TargetTile &) const = default;
};

} // namespace taldo::app
