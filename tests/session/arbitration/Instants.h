#pragma once

#include "runtime/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace taldo::session::testing {

// An instant `s` seconds after a fixed origin of the monotonic clock.
inline runtime::MonotonicTime at(double s)
{
    static const runtime::MonotonicTime origin{std::chrono::hours(1000)};
    return origin + runtime::Duration(static_cast<std::int64_t>(std::llround(s * 1e9)));
}

inline runtime::Duration seconds(double s) { return runtime::Duration(static_cast<std::int64_t>(std::llround(s * 1e9))); }

} // namespace taldo::session::testing
