/*
 * Gives the status chip its text colour, its background and its paddings. Both colour methods
 * switch on the same tones and leave neutral to the return after the switch, so a new tone needs a
 * case in each.
 */
#include "design/Chip.h"

#include "design/Tokens.h"

#include <cmath>

namespace taldo::design {

QColor Chip::foreground(ChipTone tone, ColorScheme scheme)
{
    switch (tone) {
    case ChipTone::accent:
        return Tokens::pacifico().color(scheme);
    case ChipTone::good:
        return Tokens::good().color(scheme);
    case ChipTone::warn:
        return Tokens::atacama().color(scheme);
    case ChipTone::bad:
        return Tokens::villarrica().color(scheme);
    case ChipTone::neutral:
        break;
    }
    return Tokens::ink100().color(scheme);
}

QColor Chip::fill(ChipTone tone, ColorScheme scheme)
{
    switch (tone) {
    case ChipTone::accent:
        return Tokens::pacificoSoft().color(scheme);
    case ChipTone::good: {
        QColor color = Tokens::good().color(scheme);
        // Good takes its fill from its own foreground colour at 16% opacity, where the other
        // coloured tones use a soft token.
        color.setAlphaF(0.16f);
        return color;
    }
    case ChipTone::warn:
        return Tokens::atacamaSoft().color(scheme);
    case ChipTone::bad:
        return Tokens::villarricaSoft().color(scheme);
    case ChipTone::neutral:
        break;
    }
    return Tokens::bg200().color(scheme);
}

Chip::Padding Chip::padding(double size)
{
    // At size 13 this is 9.36 and 4.68, so 9 and 5.
    return {std::round(0.72 * size), std::round(0.36 * size)};
}

} // namespace taldo::design
