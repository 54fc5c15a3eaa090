#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/MonoFigure.h"
#include "app/screens/cockpit/SplitHalves.h"
#include "app/screens/cockpit/TileNote.h"
#include "app/screens/cockpit/TileSourceDisplay.h"
#include "app/screens/cockpit/WorkoutTile.h"
#include "app/screens/cockpit/ZoneBand.h"
#include "app/screens/cockpit/ZoneRef.h"
#include "core/program/TrainerProgram.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"
#include "session/Snapshot.h"

#include <optional>

namespace taldo::app {

// The cockpit's main figure: the 3-second power (or the chosen source's, or
// every source side by side), tinted by its zone, over a zone band that
// carries the source text.
struct PowerTile {
    Q_GADGET
    QML_VALUE_TYPE(powerTile)
    Q_PROPERTY(taldo::app::WorkoutTile frame MEMBER frame)
    Q_PROPERTY(taldo::app::MonoFigure figure MEMBER figure)
    Q_PROPERTY(taldo::app::SplitHalves halves MEMBER halves)
    Q_PROPERTY(taldo::app::TileNote figureNote MEMBER figureNote)
    Q_PROPERTY(taldo::app::ZoneBand band MEMBER band)
    Q_PROPERTY(taldo::app::TileNote sourceNote MEMBER sourceNote)
    Q_PROPERTY(bool hasDot MEMBER hasDot)
    Q_PROPERTY(QVariant dotAge MEMBER dotAge)
    Q_PROPERTY(qreal dotSize MEMBER dotSize)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    WorkoutTile frame;
    MonoFigure figure;      // without halves
    SplitHalves halves;     // for a split figure
    TileNote figureNote;    // "sin dato" or the age, under a figure without a 3-second power
    ZoneBand band;          // the line under the figure, or else
    TileNote sourceNote;    // the source text alone
    bool hasDot = false;
    QVariant dotAge;
    qreal dotSize = 0;
    QString accessibleName;
    // Not drawn: the tile's zone, for tests and the ride screen.
    std::optional<ZoneRef> zone;

    static PowerTile make(const session::Snapshot &snapshot, const core::TrainerProgram &program, double size,
                          const design::CockpitText &text, const TileSourceDisplay &source, bool tappable,
                          design::ColorScheme scheme);

    bool operator==(const PowerTile &) const = default;
};

} // namespace taldo::app
