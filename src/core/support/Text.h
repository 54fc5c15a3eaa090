#pragma once

// Text and number helpers shared by every subsystem. Text is UTF-8 in
// std::string; nothing here depends on the process locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::core::text {

// Number of Unicode scalar values. Invalid bytes count as one each.
std::size_t codePointCount(std::string_view s);

// The longest prefix of at most `maxBytes` bytes that does not split a character.
std::string_view prefixBytes(std::string_view s, std::size_t maxBytes);

// The first `count` characters (Unicode scalar values).
std::string_view prefixCodePoints(std::string_view s, std::size_t count);

// A piece of `s` short enough to quote in a message: `s` itself when it has
// at most `maxCodePoints` characters, else its first ones followed by "…".
std::string excerpt(std::string_view s, std::size_t maxCodePoints = 40);

// True when `s` is well-formed UTF-8.
bool isValidUtf8(std::string_view s);

// Lower-casing with the full Unicode mapping (a character may become several).
std::string lowercased(std::string_view s);

// True for the code points of the Unicode White_Space property.
bool isWhiteSpace(char32_t c);

// `s` without leading and trailing Unicode White_Space.
std::string_view trimmed(std::string_view s);

// True for the tab and the space separators (general category Zs); line
// breaks are not among them.
bool isSpaceSeparatorOrTab(char32_t c);

// `s` without leading and trailing tabs and space separators, line breaks kept.
std::string_view trimmedSpaces(std::string_view s);

// Reads a whole decimal number in the C locale: optional sign, digits with an
// optional fraction, optional exponent. No hexadecimal, no "inf" or "nan",
// no surrounding space. A value too large for a double gives the signed
// infinity, as strtod does; callers that need finite values check.
std::optional<double> parseDecimal(std::string_view s);

// The value of a hexadecimal digit in either case, or -1.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a whole base-10 integer (optional sign, digits only).
std::optional<std::int64_t> parseInteger(std::string_view s);

// The shortest text that reads back as the same double ("0.1", "3600", "1e-05").
std::string shortest(double value);

// The text with exactly `decimals` fraction digits, rounded as printf's "%.*f"
// does (to nearest from the exact binary value, ties to even), with the given
// decimal separator. Non-finite values give "nan", "inf" or "-inf".
std::string fixed(double value, int decimals, char decimalSeparator = '.');

// printf "%.1f" with the decimal comma of the Spanish texts ("12,5").
inline std::string fixed1Comma(double value) { return fixed(value, 1, ','); }

} // namespace taldo::core::text
