/*
 * Turns device events into short lines of text, so that tests can compare whole sequences of them
 * as strings.
 */
#include "ManagerFixture.h"

namespace taldo::ble::managertest {

// Tries one event type after another, as as() gives null for a type that does not match. A status
// adds its detail only if it has one, as in "power lost unknown peripheral".
std::string describe(const DeviceEvent &event)
{
    if (const auto *e = event.as<DeviceEvent::Status>())
        return e->slot.id() + " " + std::string(core::toString(e->status)) + (e->detail ? " " + *e->detail : "");
    if (const auto *e = event.as<DeviceEvent::Capabilities>())
        return "capabilities " + e->slot.id();
    if (const auto *e = event.as<DeviceEvent::Rssi>())
        return "rssi " + e->slot.id() + " " + std::to_string(e->dBm);
    if (const auto *e = event.as<DeviceEvent::Battery>())
        return "battery " + e->slot.id() + " " + std::to_string(e->percent);
    if (const auto *e = event.as<DeviceEvent::Unassigned>())
        return "unassigned " + e->slot.id();
    if (const auto *e = event.as<DeviceEvent::Replaced>())
        return "replaced " + e->slot.id() + " " + e->name;
    if (const auto *e = event.as<DeviceEvent::CommandResult>())
        return "command " + std::string(core::toString(e->result));
    if (const auto *e = event.as<DeviceEvent::Telemetry>())
        return "telemetry " + e->slot.id() + " " + std::string(core::toString(e->field));
    // Whatever matched nothing above ends here, so a new event type would get this text too until
    // it has its own branch.
    return "machine status";
}

} // namespace taldo::ble::managertest
