#pragma once

#include "core/support/Rounding.h"

#include <string>

namespace taldo::app {

// A figure as the plan prints it: rounded to a whole number, halves away
// from zero, without grouping; values beyond the integer range saturate.
inline std::string wholeNumber(double value)
{
    return std::to_string(core::saturatingCast(core::roundHalfAwayFromZero(value)));
}

} // namespace taldo::app
