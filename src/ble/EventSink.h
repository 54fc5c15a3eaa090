#pragma once

#include "ble/DeviceEvent.h"
#include "ble/EventHub.h"
#include "ble/SensorSlot.h"

#include <functional>
#include <memory>

namespace taldo::ble {

// What every publisher of device events holds: the hub, and two optional
// callbacks into the device manager. Both callbacks are called on the
// publisher's own thread and must return at once.
struct EventSink {
    std::shared_ptr<EventHub> hub;
    // Sees every event the holder publishes, after the hub's subscribers.
    std::function<void(const DeviceEvent &)> observer;
    // Told, with the driver's slot, that its power data carries crank revolutions.
    std::function<void(const SensorSlot &)> onCrankCadence;

    void publish(const DeviceEvent &event) const
    {
        if (hub)
            hub->yield(event);
        if (observer)
            observer(event);
    }
};

} // namespace taldo::ble
