/*
 * Turns numbers into short interface texts. Missing or non-finite input returns the dash first, so
 * each formatter rounds a finite input; the rounded value is then split into units or given its
 * suffix.
 */
#include "design/Format.h"

#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taldo::design {

namespace {

constexpr const char *missing = "\u2014";

// Rounded halves away from zero, saturating at the ends of the range.
std::int64_t whole(double x) { return core::saturatingCast(core::roundHalfAwayFromZero(x)); }

// Minutes or seconds within an hour, 0 to 59.
std::string twoDigits(std::int64_t n)
{
    // Division and remainder pick the digits, so 7 gives "07"; above 99 the first character would
    // no longer be a digit.
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

} // namespace

std::string Format::clock(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds))
        return missing;
    // Rounding comes before the split into units, so 59.6 becomes 60 and shows 1:00 rather than
    // 0:60.
    const std::int64_t s = std::max<std::int64_t>(0, whole(*seconds));
    if (s < 3600)
        return std::to_string(s / 60) + ":" + twoDigits(s % 60);
    // % and / run left to right: 3725 leaves 125 past the hour, then 2 minutes, giving 1:02:05.
    return std::to_string(s / 3600) + ":" + twoDigits(s % 3600 / 60) + ":" + twoDigits(s % 60);
}

std::string Format::watts(std::optional<double> watts)
{
    if (!watts || !std::isfinite(*watts))
        return missing;
    return std::to_string(whole(*watts)) + " W";
}

std::string Format::pct(std::optional<double> pct, std::int64_t digits)
{
    if (!pct || !std::isfinite(*pct))
        return missing;
    // Bounded before the cast, so a digits value beyond int cannot wrap.
    const auto decimals = static_cast<int>(std::clamp<std::int64_t>(digits, 0, std::numeric_limits<int>::max()));
    return core::text::fixed(*pct, decimals) + "\u202F%";
}

std::string Format::gramsPerHour(std::optional<double> gramsPerHour, double step)
{
    if (!gramsPerHour || !std::isfinite(*gramsPerHour))
        return missing;
    double value = *gramsPerHour;
    // With step 5, 63 / 5 is 12.6, rounds to 13 and gives 65. A NaN step also fails this test and
    // skips the division.
    if (step > 0)
        value = core::roundHalfAwayFromZero(value / step) * step;
    // Rounding again keeps a product like 23 × 0.1 from truncating to one less.
    return std::to_string(whole(value)) + " g/h";
}

std::string Format::minutesLabel(double seconds)
{
    if (!std::isfinite(seconds))
        return missing;
    const std::int64_t n = std::max<std::int64_t>(0, whole(seconds));
    // The test sees the rounded value, so 59.5 already shows as 1'.
    if (n <= 59)
        return std::to_string(n) + "\"";
    const std::int64_t minutes = n / 60;
    const std::int64_t rest = n % 60;
    if (rest != 0)
        return std::to_string(minutes) + ":" + twoDigits(rest);
    return std::to_string(minutes) + "'";
}

} // namespace taldo::design
