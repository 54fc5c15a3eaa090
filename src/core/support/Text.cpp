/*
 * Cuts, trims, lower-cases and checks UTF-8 text, and converts numbers to and from text
 * independently of the locale. Forward walks use step(), which moves at least one byte even over
 * invalid input, so they end and do not split a well-formed character. Validation and trimming
 * from the back use sequenceLength() directly, because they must tell an invalid byte from a
 * character. Functions returning a string_view point into the caller's text, which must outlive
 * the result.
 */
#include "core/support/Text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace taldo::core::text {
namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a
// well-formed sequence (an invalid byte then counts as one character).
std::size_t sequenceLength(std::string_view s, std::size_t i, char32_t *out = nullptr)
{
    // The caller must keep i below s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        if (out)
            *out = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        // C0 and C1 are left out because they could only start overlong forms of ASCII, so
        // two-byte sequences need no check for those below.
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    if (out)
        *out = cp;
    return len;
}

std::size_t step(std::string_view s, std::size_t i, char32_t *out = nullptr)
{
    const std::size_t n = sequenceLength(s, i, out);
    // sequenceLength() leaves out alone on failure. U+FFFD is no white space, so trimming stops at
    // an invalid byte and keeps it.
    if (n == 0 && out)
        *out = 0xFFFD;
    return n == 0 ? 1 : n;
}

} // namespace

std::size_t codePointCount(std::string_view s)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += step(s, i))
        ++count;
    return count;
}

std::string_view prefixBytes(std::string_view s, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t n = step(s, end);
        // A character that would cross the limit is dropped whole: "aé" cut to 2 bytes gives "a",
        // as "é" needs two.
        if (end + n > maxBytes)
            break;
        end += n;
    }
    return s.substr(0, end);
}

std::string_view prefixCodePoints(std::string_view s, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t k = 0; k < count && end < s.size(); ++k)
        end += step(s, end);
    return s.substr(0, end);
}

std::string excerpt(std::string_view s, std::size_t maxCodePoints)
{
    const std::string_view head = prefixCodePoints(s, maxCodePoints);
    // The ellipsis comes on top of the limit, so a shortened text has maxCodePoints + 1
    // characters.
    return head.size() == s.size() ? std::string(s) : std::string(head) + "\u2026";
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// The result can differ from the input in byte length, so offsets into s do not carry over. On the
// Qt path invalid bytes come back as U+FFFD.
std::string lowercased(std::string_view s)
{
    // ASCII text lower-cases letter by letter, without the trip through UTF-16.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(s);
        for (char &c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // Qt applies the full mapping, including the special cases that turn one
    // character into several.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

template <class IsSpace>
std::string_view trimmedBy(std::string_view s, IsSpace isSpace)
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t c = 0;
        const std::size_t n = step(s, begin, &c);
        if (!isSpace(c))
            break;
        begin += n;
    }
    // From the back: every character starts at a byte that is not a
    // continuation byte, and only well-formed sequences can be white space.
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Walks back over continuation bytes to the start of the last character, at most four
        // bytes and not past begin. For "a" and a no-break space (61 C2 A0), start goes from 2 to
        // 1, and the sequence found there is two bytes long.
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        char32_t c = 0;
        // The sequence must fill the bytes up to end exactly. In "a", space, 80 the walk reaches
        // the space, whose length 1 is not 2, so the stray byte and the space before it stay.
        if (sequenceLength(s, start, &c) != end - start || !isSpace(c))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

} // namespace

std::string_view trimmed(std::string_view s) { return trimmedBy(s, isWhiteSpace); }

// Unlike isWhiteSpace, leaves out line feed, carriage return and the other line and paragraph
// breaks, so trimmedSpaces() keeps them at the ends.
bool isSpaceSeparatorOrTab(char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trimmedSpaces(std::string_view s) { return trimmedBy(s, isSpaceSeparatorOrTab); }

std::optional<double> parseDecimal(std::string_view s)
{
    // The syntax is checked by hand first, because from_chars would also take "inf" and "nan" but
    // refuses a leading plus. "5." and ".5" pass; ".", "1e" and surrounding spaces do not.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t count = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    double value = 0;
    const char *first = s.data() + mantissaStart;
    const char *last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on range errors: decide between
        // overflow and underflow from the power of ten of the first non-zero
        // digit ("0.000…1" underflows even without an exponent).
        const auto e = std::min(s.find_first_of("eE"), s.size());
        const auto mantissa = s.substr(mantissaStart, e - mantissaStart);
        const auto point = std::min(mantissa.find('.'), mantissa.size());
        const auto first = mantissa.find_first_not_of("0.");
        // Position of the first non-zero digit as a power of ten: "123.4" gives 3 - 0 - 1 = 2, and
        // "0.001" gives -(4 - 1) = -3. With e-400 the latter becomes -403 and the result is zero.
        long long magnitude = first < point ? static_cast<long long>(point - first) - 1
                                            : -static_cast<long long>(first - point);
        long long exponent = 0;
        const bool negativeExponent = e + 1 < s.size() && s[e + 1] == '-';
        // The cap keeps a very long exponent from overflowing the integer. Without an exponent, e
        // is s.size() and the loop does not run.
        for (std::size_t k = e + 1; k < s.size(); ++k)
            if (s[k] >= '0' && s[k] <= '9')
                exponent = std::min(exponent * 10 + (s[k] - '0'), 1000000000LL);
        magnitude += negativeExponent ? -exponent : exponent;
        // A number out of range is still a result: "1e999" gives infinity, not an empty optional.
        value = magnitude < 0 ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc{} || ptr != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> parseInteger(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    std::size_t start = s[0] == '+' ? 1 : 0;
    if (start == s.size())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
    if (ec != std::errc{} || ptr != s.data() + s.size())
        return std::nullopt;
    // from_chars accepts a minus itself, so after the skipped plus "+-5" would read as -5. Unlike
    // parseDecimal, a number out of range gives no value here.
    if (start == 1 && s[1] == '-')
        return std::nullopt;
    return value;
}

std::string shortest(double value)
{
    // to_chars without a precision writes the fewest digits that read back as the same double,
    // which fits well within 64 characters.
    std::array<char, 64> buf{};
    const auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return ec == std::errc{} ? std::string(buf.data(), ptr) : std::string{};
}

std::string fixed(double value, int decimals, char decimalSeparator)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals. If the text does not fit, to_chars fails and the result is empty.
    std::string buf(400, '\0');
    const auto [ptr, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    if (ec != std::errc{})
        return {};
    buf.resize(static_cast<std::size_t>(ptr - buf.data()));
    // to_chars writes a point whatever the locale, and none when decimals is 0, hence the test on
    // find().
    if (decimalSeparator != '.') {
        if (const auto dot = buf.find('.'); dot != std::string::npos)
            buf[dot] = decimalSeparator;
    }
    return buf;
}

} // namespace taldo::core::text
