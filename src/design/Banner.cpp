/*
 * Maps a message's tone to the token colour of its border in the given scheme.
 */
#include "design/Banner.h"

#include "design/Tokens.h"

namespace taldo::design {

QColor Banner::accent(ChipTone tone, ColorScheme scheme)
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
    // Neutral lands here. Without a default label, compilers can warn about a tone that has no
    // case.
    return Tokens::line200().color(scheme);
}

} // namespace taldo::design
