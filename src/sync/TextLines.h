#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {

// The line and white-space rules of descriptions and workout texts, on UTF-8.
// Horizontal space is U+0009 and every character of Unicode category Zs; a
// line break is U+000A to U+000D, U+0085, U+2028 or U+2029, with a CR LF pair
// counted as one. Invalid bytes are ordinary text.
namespace TextLines {

bool isHorizontalSpace(char32_t c);
bool isLineBreak(char32_t c);

// Without horizontal space at either end.
std::string_view trimHorizontal(std::string_view text);
// Without horizontal space and line breaks at either end.
std::string_view trimSpaceAndBreaks(std::string_view text);
// Nothing but horizontal space.
bool isBlank(std::string_view line);

// The pieces between line feeds, empty ones kept. A line feed right after a
// carriage return belongs to that CR LF break, which is not a line feed.
std::vector<std::string_view> splitAtLineFeeds(std::string_view text);
// The pieces between line breaks of any kind, empty ones dropped.
std::vector<std::string_view> splitAtBreaks(std::string_view text);
std::string joinWithLineFeeds(const std::vector<std::string_view> &lines);

// Equal as Unicode text: the same characters once composed (NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);
// Begins with `prefix` once both are composed (NFC).
bool startsCanonicallyWith(std::string_view text, std::string_view prefix);

} // namespace TextLines
} // namespace taldo::sync
