#include "ble/CadenceWatch.h"

namespace taldo::ble {

bool CadenceWatch::push(std::optional<double> power, std::optional<double> cadence, runtime::MonotonicTime at)
{
    if (fired)
        return false;
    // Written so that a power that is not a number counts as missing too.
    const bool pushing = power && *power >= minW;
    if (!pushing || (cadence && *cadence > 0)) {
        since.reset();
        return false;
    }
    if (!since)
        since = at;
    if (at - *since < need)
        return false;
    fired = true;
    return true;
}

} // namespace taldo::ble
