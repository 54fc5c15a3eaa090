#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QColor>

#include "app/models/SimulatedDevices.h"
#include "app/screens/cockpit/MetricTile.h"
#include "app/screens/cockpit/TileSourceDisplay.h"
#include "app/screens/cockpit/ZoneBand.h"
#include "core/program/TrainerProgram.h"
#include "design/CockpitText.h"
#include "design/ColorScheme.h"
#include "session/Snapshot.h"
#include "session/TileChoice.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The ride screen's own tiles: cadence and heart rate with their chosen or
// split sources, and the total and lap clocks. Pure: built again for every
// displayed snapshot.
struct RideTiles {
    RideTiles() = delete;

    struct HeartRate {
        MetricTile::Input tile;
        // The zone band under the figure; none for a program without zones or LTHR.
        std::optional<ZoneBand> band;
        friend bool operator==(const HeartRate &, const HeartRate &) = default;
    };

    // `gears` are the stored fixed gears by trainer name.
    static MetricTile::Input cadence(const session::Snapshot &snapshot, const std::optional<session::TileChoice> &choice,
                                     const FixedGears &gears, double size, design::ColorScheme scheme);
    static HeartRate hr(const session::Snapshot &snapshot, const core::TrainerProgram &program,
                        const std::optional<session::TileChoice> &choice, double size, const design::CockpitText &text,
                        design::ColorScheme scheme);
    static MetricTile::Input total(const session::Snapshot &snapshot, const core::TrainerProgram &program, double size);
    static MetricTile::Input lap(const session::Snapshot &snapshot, double size);

    // The halves of a split heart-rate display, whole numbers; none unless split.
    static std::optional<std::vector<SplitHalf>> halves(const TileSourceDisplay &source);
    // ", fuente " and the source's text without its "⇄ ", or nothing.
    static std::string accessibilitySource(const TileSourceDisplay &source);
};

} // namespace taldo::app
