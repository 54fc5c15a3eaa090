#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/MonoFigure.h"
#include "app/screens/cockpit/TileNote.h"
#include "app/screens/cockpit/WorkoutTile.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"
#include "session/Snapshot.h"

#include <cstdint>

namespace taldo::app {

// The tile of the step being ridden: its name, the time left (or spent in an
// open step, or ridden past the workout's end) and the next step.
struct StepTile {
    Q_GADGET
    QML_VALUE_TYPE(stepTile)
    Q_PROPERTY(taldo::app::WorkoutTile frame MEMBER frame)
    Q_PROPERTY(taldo::app::MonoFigure figure MEMBER figure)
    Q_PROPERTY(taldo::app::TileNote note MEMBER note)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    WorkoutTile frame;
    MonoFigure figure;
    TileNote note;
    // The tile read as one element: "Paso · Umbral: 1:48 resta, próximo: Suave · 1' · 110 W".
    QString accessibleName;

    static StepTile make(const session::Snapshot &snapshot, std::int64_t stepsCount, double size,
                         const design::CockpitText &text, design::ColorScheme scheme);

    bool operator==(const StepTile &) const = default;
};

} // namespace taldo::app
