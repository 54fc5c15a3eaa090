#pragma once

// The rounding forms the system uses, and conversions from double to integer
// that saturate instead of reaching undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

namespace taldo::core {

// Halves away from zero: 2.5 -> 3, -2.5 -> -3.
inline double roundHalfAwayFromZero(double x) { return std::round(x); }

// Halves to even: 2.5 -> 2, 3.5 -> 4.
inline double roundHalfToEven(double x)
{
    if (!std::isfinite(x))
        return x;
    double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        r = 2.0 * std::round(x / 2.0);
    return r;
}

// floor(x + 0.5): halves up.
inline double roundHalfUp(double x) { return std::floor(x + 0.5); }

// Truncates toward zero into [min, max] of the integer type; NaN gives 0.
template <class Int = std::int64_t>
constexpr Int saturatingCast(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // The largest double below max+1: max itself may not be representable.
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (x <= lo)
        return std::numeric_limits<Int>::min();
    if (x >= hiExclusive)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(x);
}

// Saturating addition of two integers.
template <class Int>
constexpr Int saturatingAdd(Int a, Int b)
{
    Int out{};
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
    return out;
}

// Saturating multiplication of two integers.
template <class Int>
constexpr Int saturatingMul(Int a, Int b)
{
    Int out{};
    if (__builtin_mul_overflow(a, b, &out))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return out;
}

} // namespace taldo::core
