/*
 * Reads the system clock as fractional seconds since the Unix epoch, keeping the sub-second part.
 */
#include "store/StoreClock.h"

#include <chrono>

namespace taldo::store {

core::Instant systemNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return core::Instant::fromUnixSeconds(std::chrono::duration<double>(since).count());
}

} // namespace taldo::store
