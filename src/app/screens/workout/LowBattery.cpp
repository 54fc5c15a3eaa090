/*
 * Collects the connected sensors that are newly low on battery into one message and remembers
 * their slots so they are not repeated.
 */
#include "app/screens/workout/LowBattery.h"

namespace taldo::app {

std::optional<std::string> LowBattery::announce(const session::Snapshot &snapshot)
{
    if (ride != snapshot.rideId) {
        ride = snapshot.rideId;
        shown.clear();
    }
    std::string entries;
    for (const auto &sensor : snapshot.sensors) {
        if (sensor.status != ble::DeviceStatus::connected || !sensor.battery || *sensor.battery > 19 ||
            shown.contains(sensor.slot))
            continue;
        // Marked only when announced, so a low sensor that is disconnected now gets its turn once
        // it connects.
        shown.insert(sensor.slot);
        if (!entries.empty())
            entries += ", ";
        entries += sensor.label() + " " + std::to_string(*sensor.battery) + " %";
    }
    if (entries.empty())
        return std::nullopt;
    return "Batería baja: " + entries;
}

} // namespace taldo::app
