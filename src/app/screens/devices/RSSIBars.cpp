/*
 * Grades a signal strength into bars and words it for display.
 */
#include "app/screens/devices/RSSIBars.h"

namespace taldo::app {

int RSSIBars::litBars(std::optional<std::int64_t> rssi)
{
    if (!rssi || *rssi >= 0)
        return 0;
    // The first threshold reached wins: -72 misses -60 and -70 but reaches -80, so it lights 2
    // bars.
    if (*rssi >= -60)
        return 4;
    if (*rssi >= -70)
        return 3;
    if (*rssi >= -80)
        return 2;
    if (*rssi >= -90)
        return 1;
    return 0;
}

std::string RSSIBars::tooltip(std::optional<std::int64_t> rssi)
{
    return rssi ? std::to_string(*rssi) + " dBm" : "Sin señal";
}

std::string RSSIBars::accessibleLabel(std::optional<std::int64_t> rssi)
{
    return "Señal: " + std::to_string(litBars(rssi)) + " de 4";
}

} // namespace taldo::app
