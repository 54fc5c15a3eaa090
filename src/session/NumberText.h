#pragma once

// The number texts of the Spanish words: never the locale, always the
// decimal comma.

#include <string>

namespace taldo::session {

// printf "%.<digits>f" with "," for the point ("37,8"); "nan", "inf", "-inf"
// as printf writes them.
std::string decimalText(double value, int digits);

// Rounded to the nearest integer, halves away from zero ("45" for 44.5),
// without a sign on zero.
std::string roundedText(double value);

} // namespace taldo::session
