/*
 * Derives the look and wording of a battery level from the percentage alone. Glyph and colour have
 * separate limits, so 15 gives the 25 glyph in "atacama".
 */
#include "app/screens/devices/BatteryBadge.h"

namespace taldo::app {

int BatteryBadge::glyphLevel(std::int64_t percent)
{
    // The limits lie midway between steps, which picks the nearest one: 12 gives 0, 13 gives 25.
    if (percent < 13)
        return 0;
    if (percent < 38)
        return 25;
    if (percent < 63)
        return 50;
    if (percent < 88)
        return 75;
    return 100;
}

std::string_view BatteryBadge::glyph(std::int64_t percent)
{
    // Going through glyphLevel keeps the name in agreement with the fill that is painted.
    switch (glyphLevel(percent)) {
    case 0: return "battery.0percent";
    case 25: return "battery.25percent";
    case 50: return "battery.50percent";
    case 75: return "battery.75percent";
    default: return "battery.100percent";
    }
}

std::string_view BatteryBadge::colorToken(std::int64_t percent)
{
    if (percent <= 9)
        return "villarrica";
    if (percent <= 19)
        return "atacama";
    return "ink-100";
}

std::string BatteryBadge::text(std::int64_t percent) { return std::to_string(percent) + "\u202F%"; }

std::string BatteryBadge::accessibleLabel(std::int64_t percent)
{
    return "Batería " + std::to_string(percent) + " por ciento";
}

} // namespace taldo::app
