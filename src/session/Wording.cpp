/*
 * Builds display text from numbers and from lists of parts.
 */
#include "session/Wording.h"

#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <algorithm>
#include <cmath>

namespace taldo::session {

std::string decimalText(double value, int digits)
{
    // Digits outside 0 to 60 are pulled to the nearer limit, so -1 gives none.
    return core::text::fixed(value, std::clamp(digits, 0, 60), ',');
}

std::string roundedText(double value)
{
    const double r = core::roundHalfAwayFromZero(value);
    // Rounding -0.4 can give -0, which equals 0 and is replaced here to avoid "-0".
    return core::text::fixed(r == 0 ? 0.0 : r, 0);
}

std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace taldo::session
