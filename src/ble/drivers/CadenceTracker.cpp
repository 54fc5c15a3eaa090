#include "ble/drivers/CadenceTracker.h"

namespace taldo::ble {

std::optional<double> CadenceTracker::step(std::uint16_t revolutions, std::uint16_t eventTime1024,
                                           runtime::MonotonicTime now)
{
    const auto reference = cadence.last();
    const auto rpm = cadence.update(revolutions, eventTime1024);
    // A figure withheld as a counter restart moves the codec's reference; the
    // stop clock starts again from it, or a crank that stops right after a
    // restart would never fall to 0.
    const bool reseeded = !rpm && cadence.last() != reference;
    if (rpm || reseeded || !lastRevolutions || !lastChange) {
        lastRevolutions = revolutions;
        lastChange = now;
        return rpm;
    }
    if (revolutions == *lastRevolutions)
        return now - *lastChange >= stoppedAfter ? std::optional(0.0) : std::nullopt;
    // The count moved but the event time did not: nothing to say yet.
    return std::nullopt;
}

} // namespace taldo::ble
