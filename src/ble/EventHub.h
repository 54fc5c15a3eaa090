#pragma once

#include "ble/DeviceEvent.h"
#include "runtime/Broadcast.h"
#include "runtime/Channel.h"

#include <cstddef>

namespace taldo::ble {

// Fans every device event out to any number of subscriber streams. Shared by
// reference between the device manager and every driver; every member may be
// called from any thread. Publishing never waits: a subscriber that falls
// behind loses its oldest events.
class EventHub {
public:
    // A new stream that keeps the newest `buffer` undelivered events (at
    // least 1). Dropping the channel ends the subscription.
    runtime::Channel<DeviceEvent> subscribe(std::size_t buffer)
    {
        return m_broadcast.subscribe(runtime::Buffering::newest(buffer));
    }

    // Offers the event to every current subscriber.
    void yield(const DeviceEvent &event) { m_broadcast.send(event); }

    std::size_t subscriberCount() const { return m_broadcast.subscriberCount(); }

private:
    runtime::Broadcast<DeviceEvent> m_broadcast;
};

} // namespace taldo::ble
