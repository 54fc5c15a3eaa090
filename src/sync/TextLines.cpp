/*
 * Trims, splits and compares UTF-8 text. Two helpers step forwards and backwards by one code
 * point, and both trims share one template that is told what to remove. Trims and splits return
 * views into the caller's text, which must outlive them, while joining builds a new string. The
 * comparisons try the raw bytes first and compose to NFC only when those do not match.
 */
#include "sync/TextLines.h"

#include "core/support/Utf8.h"

#include <QChar>
#include <QString>

namespace taldo::sync::TextLines {
namespace {

// The code point at `at`, or U+FFFF (neither space nor break) for an invalid byte.
std::pair<char32_t, std::size_t> at(std::string_view s, std::size_t i)
{
    const auto [c, length] = core::utf8::decodeAt(s, i);
    return {c.value_or(0xFFFF), length};
}

// The byte length of the code point that ends at `end`.
std::size_t lengthBefore(std::string_view s, std::size_t end)
{
    // Steps back over at most three continuation bytes to a possible lead byte. For E2 80 A8
    // (U+2028) with `end` 3, `start` goes from 2 to 0 and the result is 3. `end` must be above 0.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    const auto [c, length] = core::utf8::decodeAt(s, start);
    // Bytes that do not decode to a code point ending exactly at `end` count as one byte, so the
    // backward walk still advances.
    return c && start + length == end ? length : 1;
}

// `isTrimmed` says which code points to drop. When it accepts the whole text, `begin` reaches the
// end, the second loop does not run and the view is empty.
template <class Keep>
std::string_view trim(std::string_view text, Keep isTrimmed)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto [c, length] = at(text, begin);
        if (!isTrimmed(c))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = lengthBefore(text, end);
        if (!isTrimmed(at(text, end - length).first))
            break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

QString composed(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).normalized(QString::NormalizationForm_C);
}

} // namespace

bool isHorizontalSpace(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string_view trimHorizontal(std::string_view text)
{
    return trim(text, isHorizontalSpace);
}

std::string_view trimSpaceAndBreaks(std::string_view text)
{
    return trim(text, [](char32_t c) { return isHorizontalSpace(c) || isLineBreak(c); });
}

bool isBlank(std::string_view line)
{
    return trimHorizontal(line).empty();
}

std::vector<std::string_view> splitAtLineFeeds(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\r\nb\nc" gives "a\r\nb" and "c": the first line feed follows a carriage return and
        // stays inside its piece.
        if (text[i] == '\n' && !(i > 0 && text[i - 1] == '\r')) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added even when empty, so an empty text gives one empty piece.
    out.push_back(text.substr(start));
    return out;
}

std::vector<std::string_view> splitAtBreaks(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto [c, length] = at(text, i);
        if (!isLineBreak(c)) {
            i += length;
            continue;
        }
        if (i > start)
            out.push_back(text.substr(start, i - start));
        i += length;
        // Takes the line feed of a CR LF pair along, so the next piece starts after both.
        if (c == '\r' && i < text.size() && text[i] == '\n')
            ++i;
        start = i;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

std::string joinWithLineFeeds(const std::vector<std::string_view> &lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    return a == b || composed(a) == composed(b);
}

bool startsCanonicallyWith(std::string_view text, std::string_view prefix)
{
    // Composing lets "e" followed by U+0301 match a prefix written with U+00E9.
    return text.starts_with(prefix) || composed(text).startsWith(composed(prefix));
}

} // namespace taldo::sync::TextLines
