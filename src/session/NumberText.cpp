/*
 * Formats numbers as text, with a decimal comma or rounded to whole numbers.
 */
#include "session/NumberText.h"

#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <algorithm>
#include <cmath>

namespace taldo::session {

std::string decimalText(double value, int digits)
{
    return core::text::fixed(value, std::clamp(digits, 0, 60), ',');
}

std::string roundedText(double value)
{
    const double r = core::roundHalfAwayFromZero(value);
    // Negative zero, as from -0.4, is replaced by plain zero.
    return core::text::fixed(r == 0 ? 0.0 : r, 0);
}

} // namespace taldo::session
