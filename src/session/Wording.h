#pragma once

// Text helpers of the Spanish words: numbers never follow the locale and
// always take the decimal comma.

#include <string>
#include <string_view>
#include <vector>

namespace taldo::session {

// printf "%.<digits>f" with "," for the point ("37,8"); "nan", "inf", "-inf"
// as printf writes them.
std::string decimalText(double value, int digits);

// Rounded to the nearest integer, halves away from zero ("45" for 44.5),
// without a sign on zero.
std::string roundedText(double value);

std::string joined(const std::vector<std::string> &parts, std::string_view separator);

// What the words put between the parts of one line.
inline constexpr std::string_view kSeparator = " · ";

} // namespace taldo::session
