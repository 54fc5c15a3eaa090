/*
 * Converts between a count of seconds and the short duration text that people type and read.
 * Reading first normalises the text, then tries a bare number of minutes, clock notation and unit
 * notation in that order, all of them relying on one number reader. That path returns nothing for
 * a text it cannot read and sets no range; Strategy::parse adds the range and turns a refusal into
 * an exception. Writing rounds to whole seconds and leaves out parts that are not needed.
 */
#include "app/screens/library/DurationFormat.h"

#include "core/support/Rounding.h"
#include "core/support/Text.h"
#include "core/support/Utf8.h"

#include <QChar>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace taldo::app {

namespace {

// A whole number text: optional sign, then a decimal number with "." and an
// optional exponent, or infinity or not-a-number written out.
std::optional<double> number(std::string_view s)
{
    if (auto decimal = core::text::parseDecimal(s))
        return decimal;
    std::string_view body = s;
    bool negative = false;
    // from_chars accepts no leading "+", so the sign is taken off here and applied at the end.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Only the written-out forms get here; from_chars reads them and rejects
    // a second sign.
    if (body.empty() || body.front() == '+' || body.front() == '-' || !(body.front() == 'i' || body.front() == 'n'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The whole text has to be used up, so "info" is refused although it begins with "inf".
    if (error != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::string normalised(std::string_view text)
{
    // Spaces are removed inside the text too, so "1h 30min" becomes "1h30min" and the parsers
    // after this need not deal with them.
    const std::string lower = core::text::lowercased(core::text::trimmedSpaces(text));
    std::string out;
    out.reserve(lower.size());
    for (std::size_t at = 0; at < lower.size();) {
        // `c` is empty for bytes that do not decode; that also differs from a space, so they are
        // copied unchanged.
        const auto [c, length] = core::utf8::decodeAt(lower, at);
        if (c == U'\u2019')
            out += '\'';
        else if (c == U'\u2033' || c == U'\u201D')
            out += '"';
        else if (c != U' ')
            out.append(lower, at, length);
        at += length;
    }
    return out;
}

// Two pieces are minutes and seconds, three are hours, minutes and seconds: "1:30" gives 1 * 60 +
// 30 = 90. Pieces are not held below 60, so "1:75" gives 135.
std::optional<double> clockNotation(std::string_view text)
{
    std::array<double, 3> parts{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        const auto piece = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        const auto value = number(piece);
        // The count is checked before the piece is stored, so a fourth piece is refused instead of
        // written past the array.
        if (!value || count == parts.size())
            return std::nullopt;
        parts[count++] = *value;
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (count == 2)
        return parts[0] * 60 + parts[1];
    if (count == 3)
        return parts[0] * 3600 + parts[1] * 60 + parts[2];
    return std::nullopt;
}

// Adds up number and unit pairs: "1h30min" gives 3600 + 30 * 60 = 5400. Each number needs its
// unit, so "1h30" is refused.
std::optional<double> unitNotation(std::string_view text)
{
    struct Unit {
        std::string_view mark;
        double factor;
    };
    // The first mark that fits is taken. None of these begins another, but a new mark such as "m"
    // would have to stand after "min".
    static constexpr std::array units{Unit{"min", 60}, Unit{"h", 3600}, Unit{"'", 60}, Unit{"\"", 1}, Unit{"s", 1}};
    double total = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        while (at < text.size()) {
            const auto [c, length] = core::utf8::decodeAt(text, at);
            if (!c || !(*c == U'.' || QChar::isNumber(*c)))
                break;
            at += length;
        }
        const auto value = number(text.substr(start, at - start));
        if (!value)
            return std::nullopt;
        const Unit *unit = nullptr;
        for (const auto &candidate : units) {
            if (text.substr(at).starts_with(candidate.mark)) {
                unit = &candidate;
                break;
            }
        }
        if (!unit)
            return std::nullopt;
        total += *value * unit->factor;
        at += unit->mark.size();
    }
    return total;
}

} // namespace

std::string DurationFormat::format(double seconds)
{
    // NaN is caught first because it is not below 0 and would otherwise reach the rounding.
    const double whole = std::isnan(seconds) || seconds < 0 ? 0 : core::roundHalfAwayFromZero(seconds);
    const std::int64_t s = core::saturatingCast(whole);
    const std::int64_t h = s / 3600;
    const std::int64_t r = s % 3600;
    const std::int64_t m = r / 60;
    const std::int64_t sec = s % 60;
    std::string out;
    if (s >= 3600) {
        out = std::to_string(h) + "h";
        // Minutes are written after hours whenever anything follows, even as "00'": 3605 gives
        // "1h00'5\"", while 3600 gives just "1h".
        if (r >= 60 || sec > 0) {
            char minutes[8];
            std::snprintf(minutes, sizeof minutes, "%02lld'", static_cast<long long>(m));
            out += minutes;
        }
    } else if (r >= 60) {
        out = std::to_string(m) + "'";
    }
    // Zero has no other part to show, so it is written as "0\"" rather than as an empty text.
    if (sec > 0 || s == 0)
        out += std::to_string(sec) + "\"";
    return out;
}

std::optional<double> DurationFormat::seconds(std::string_view text)
{
    const std::string s = normalised(text);
    if (s.empty())
        return std::nullopt;
    // Tried first, so a number without a mark means minutes: "90" gives 5400 seconds.
    if (const auto minutes = number(s))
        return *minutes * 60;
    if (s.find(':') != std::string::npos)
        return clockNotation(s);
    return unitNotation(s);
}

double DurationFormat::Strategy::parse(std::string_view text)
{
    const auto value = seconds(text);
    // The finite test is needed for NaN, which would pass both comparisons after it.
    if (!value || !std::isfinite(*value) || *value <= 0 || *value >= limit)
        throw FormatError();
    return *value;
}

} // namespace taldo::app
