#pragma once

// A point in time as the system stores it: seconds since 2001-01-01 00:00 UTC,
// as a double.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::core {

struct Instant {
    // Seconds between 1970-01-01 and 2001-01-01 (UTC).
    static constexpr double kReferenceToUnix = 978307200.0;

    double secondsSinceReference = 0;

    static constexpr Instant fromUnixSeconds(double s) { return {s - kReferenceToUnix}; }
    static Instant fromUnixMilliseconds(std::int64_t ms) { return fromUnixSeconds(static_cast<double>(ms) / 1000.0); }

    constexpr double unixSeconds() const { return secondsSinceReference + kReferenceToUnix; }
    // Rounded to the nearest millisecond; saturates far outside the calendar.
    std::int64_t unixMilliseconds() const;

    // "2024-03-05T10:00:00Z"; with `fractional`, "2024-03-05T10:00:00.250Z".
    // Whole seconds are taken by flooring (or millisecond rounding when fractional).
    std::string iso8601(bool fractional = false) const;

    // Reads "YYYY-MM-DDTHH:MM:SS" with optional fraction and a zone of "Z",
    // "+HH:MM", "+HHMM" or "+HH". Gives nothing for any other text.
    static std::optional<Instant> parseIso8601(std::string_view text);

    constexpr Instant operator+(double seconds) const { return {secondsSinceReference + seconds}; }
    constexpr Instant operator-(double seconds) const { return {secondsSinceReference - seconds}; }
    constexpr double operator-(Instant other) const { return secondsSinceReference - other.secondsSinceReference; }

    friend constexpr auto operator<=>(Instant, Instant) = default;
    friend constexpr bool operator==(Instant, Instant) = default;
};

// Proleptic Gregorian calendar arithmetic shared by date helpers.
namespace calendar {
// Days since 1970-01-01 of a civil date; month 1-12, day 1-31.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
    friend constexpr bool operator==(CivilDate, CivilDate) = default;
};

constexpr CivilDate civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr unsigned daysInMonth(std::int64_t y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[(m - 1) % 12];
}
} // namespace calendar

} // namespace taldo::core
