/*
 * Resolves a tile's frame from its input: colours come from the scheme unless the caller gives
 * them, and one item at most is picked for the trailing end of the title row.
 */
#include "app/screens/cockpit/WorkoutTile.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "design/Tokens.h"

namespace taldo::app {

WorkoutTile WorkoutTile::make(const Input &input, design::ColorScheme scheme)
{
    using design::Tokens;
    WorkoutTile tile;
    tile.title = QString::fromStdString(input.title).toUpper();
    tile.background = input.background.value_or(Tokens::bg100().color(scheme));
    if (input.accent) {
        // The accent's own alpha is scaled, not replaced: an opaque accent ends at 0.6, a
        // half-transparent one at 0.3.
        tile.border = *input.accent;
        tile.border.setAlphaF(static_cast<float>(accentOpacity * input.accent->alphaF()));
    } else {
        tile.border = Tokens::line100().color(scheme);
    }
    tile.hasLabelUnit = input.labelUnit.has_value();
    if (input.labelUnit)
        tile.labelUnit = QString::fromStdString(*input.labelUnit);
    tile.labelUnitColor = Tokens::ink200().color(scheme);
    // hasLabelUnit must be set before these two lines, which give way to it; even an empty unit
    // string counts as present.
    tile.hasAccessory = !tile.hasLabelUnit && input.accessory;
    tile.showsInfo = !tile.hasLabelUnit && !input.accessory && input.info;
    tile.tappable = input.tappable;
    if (input.tappable) {
        tile.toolTip = QString::fromUtf8(WorkoutCopy::tapSource.data(), WorkoutCopy::tapSource.size());
        tile.accessibleHint = QString::fromUtf8(WorkoutCopy::tapSourceHint.data(), WorkoutCopy::tapSourceHint.size());
    }
    return tile;
}

} // namespace taldo::app
