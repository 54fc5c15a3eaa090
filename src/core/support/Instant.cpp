/*
 * Converts an Instant to Unix milliseconds and to and from ISO 8601 text. Both text directions go
 * through Unix seconds, split into whole days for the calendar helpers and seconds within the day.
 * Printing brings any value into the years 1 to 9999, while reading is strict and gives nothing
 * unless the whole text fits. The reader moves one index through the text, which readDigits
 * advances only on success.
 */
#include "core/support/Instant.h"

#include "core/support/Rounding.h"

#include <cmath>
#include <cstdio>

namespace taldo::core {
namespace {

// Needs exactly `count` digits, with no sign or blanks; on failure `i` and `out` stay as they
// were.
bool readDigits(std::string_view s, std::size_t &i, std::size_t count, int &out)
{
    if (i + count > s.size())
        return false;
    int v = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = s[i + k];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    i += count;
    out = v;
    return true;
}

// Years this type prints as four digits; beyond them the text is not ISO 8601
// that anyone reads back, so the instant is clamped to the range.
constexpr double kMinUnix = -62135596800.0; // 0001-01-01
constexpr double kMaxUnix = 253402300799.0; // 9999-12-31T23:59:59

} // namespace

std::int64_t Instant::unixMilliseconds() const
{
    // Casting a double outside the integer's range is undefined, hence the saturating cast.
    return saturatingCast<std::int64_t>(std::round(unixSeconds() * 1000.0));
}

std::string Instant::iso8601(bool fractional) const
{
    double unix = unixSeconds();
    // NaN prints as 1970-01-01. Without this, fmax would ignore it and give the year 1.
    if (std::isnan(unix))
        unix = 0;
    // Both limits are whole seconds, so rounding to milliseconds cannot push the result past them.
    unix = std::fmin(std::fmax(unix, kMinUnix), kMaxUnix);
    std::int64_t ms = fractional ? saturatingCast<std::int64_t>(std::round(unix * 1000.0))
                                 : saturatingCast<std::int64_t>(std::floor(unix)) * 1000;
    // Rounds down for negative values too, since plain division goes towards zero: -1 ms gives
    // second -1 and 999 ms. Days work alike: second -1 is day -1 at 23:59:59.
    std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const int milli = static_cast<int>(ms - secs * 1000);
    std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    const auto daySecs = static_cast<int>(secs - days * 86400);
    const auto date = calendar::civilFromDays(days);
    char buf[64];
    if (fractional)
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(date.year),
                      date.month, date.day, daySecs / 3600, daySecs / 60 % 60, daySecs % 60, milli);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(date.year),
                      date.month, date.day, daySecs / 3600, daySecs / 60 % 60, daySecs % 60);
    return buf;
}

std::optional<Instant> Instant::parseIso8601(std::string_view s)
{
    std::size_t i = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order matters: each bounds check comes before its s[i++], which also steps over the
    // separator.
    if (!readDigits(s, i, 4, year) || i >= s.size() || s[i++] != '-' || !readDigits(s, i, 2, month) ||
        i >= s.size() || s[i++] != '-' || !readDigits(s, i, 2, day) || i >= s.size() ||
        (s[i] != 'T' && s[i] != 't'))
        return std::nullopt;
    ++i;
    if (!readDigits(s, i, 2, hour) || i >= s.size() || s[i++] != ':' || !readDigits(s, i, 2, minute) ||
        i >= s.size() || s[i++] != ':' || !readDigits(s, i, 2, second))
        return std::nullopt;
    double fraction = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // ".25" adds 2 * 0.1 and 5 * 0.01; a point without digits is refused below.
            fraction += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        if (i == start)
            return std::nullopt;
    }
    int offsetSeconds = 0;
    if (i >= s.size())
        return std::nullopt;
    if (s[i] == 'Z' || s[i] == 'z') {
        ++i;
    } else if (s[i] == '+' || s[i] == '-') {
        const int sign = s[i] == '-' ? -1 : 1;
        ++i;
        int oh = 0, om = 0;
        if (!readDigits(s, i, 2, oh))
            return std::nullopt;
        if (i < s.size() && s[i] == ':')
            ++i;
        if (i < s.size() && !readDigits(s, i, 2, om))
            return std::nullopt;
        if (oh > 23 || om > 59)
            return std::nullopt;
        // "+05:30" gives 19800. The offset is subtracted later because local time runs ahead of
        // UTC: 12:00:00+02:00 is 10:00:00Z.
        offsetSeconds = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    // Second 60 is accepted for leap seconds and lands on the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > calendar::daysInMonth(year, static_cast<unsigned>(month)) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    const std::int64_t days =
        calendar::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const double unix = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds) +
                        fraction;
    return fromUnixSeconds(unix);
}

} // namespace taldo::core
