#include "design/DataAgeDot.h"

#include "design/Tokens.h"

namespace taldo::design {

QColor DataAgeDot::color(std::optional<double> ageSeconds, ColorScheme scheme)
{
    // Comparisons with NaN are false, so a NaN age falls through to ink-200.
    if (ageSeconds && *ageSeconds < 1)
        return Tokens::good().color(scheme);
    if (ageSeconds && *ageSeconds < 3)
        return Tokens::atacama().color(scheme);
    return Tokens::ink200().color(scheme);
}

} // namespace taldo::design
