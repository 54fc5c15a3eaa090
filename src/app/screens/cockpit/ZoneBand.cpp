/*
 * Lays out the zone band of a tile, scaling its measures from one text size and falling back to a
 * neutral bar without a label when there is no zone.
 */
#include "app/screens/cockpit/ZoneBand.h"

#include "core/support/Rounding.h"
#include "design/Tokens.h"

#include <algorithm>

namespace taldo::app {

ZoneBand ZoneBand::make(const std::optional<ZoneRef> &zone, const std::vector<core::Zone> &zones, double size,
                        const std::optional<std::string> &trailing, const std::optional<QColor> &trailingColor,
                        design::ColorScheme scheme)
{
    using design::Tokens;
    ZoneBand band;
    band.shown = true;
    band.size = size;
    band.height = size * 1.3;
    band.barColor = zone ? Tokens::zoneColor(zone->index, zone->count, scheme) : Tokens::line200().color(scheme);
    // A size of 20 gives a bar of 8; a size of 12 gives 4.8, rounded to 5 and then raised to the
    // minimum of 6.
    band.barHeight = std::max(core::roundHalfAwayFromZero(0.4 * size), 6.0);
    band.barMinimumWidth = trailing ? 3 * size : 0;
    band.labelColor = Tokens::ink100().color(scheme);
    if (zone) {
        const auto i = zone->index;
        // Zone indexes start at 1. The lower bound is tested before the cast, which would turn a
        // negative index into a huge one. Index 6 with five zones reads "Z6".
        band.label = i >= 1 && static_cast<std::size_t>(i) <= zones.size()
                         ? QString::fromStdString(zones[static_cast<std::size_t>(i - 1)].name).toUpper()
                         : QStringLiteral("Z%1").arg(i);
    }
    // The dot separates the trailing text from the label, so it is dropped when no zone gives one.
    if (trailing)
        band.trailing = (zone ? QStringLiteral("\u00B7 ") : QString()) + QString::fromStdString(*trailing);
    band.trailingColor = trailingColor.value_or(Tokens::ink200().color(scheme));
    return band;
}

} // namespace taldo::app
