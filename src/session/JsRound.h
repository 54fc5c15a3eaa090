#pragma once

#include <cmath>
#include <cstdint>

namespace taldo::session {

// floor(x + 0.5) as an integer: halves up (2.5 gives 3, -2.5 gives -2).
// NaN and infinity give 0; the result is held within ±2^62.
inline std::int64_t jsRoundInt(double x)
{
    const double y = std::floor(x + 0.5);
    if (!std::isfinite(y))
        return 0;
    constexpr double limit = 4611686018427387904.0; // 2^62
    if (y >= limit)
        return std::int64_t{1} << 62;
    if (y <= -limit)
        return -(std::int64_t{1} << 62);
    return static_cast<std::int64_t>(y);
}

} // namespace taldo::session
