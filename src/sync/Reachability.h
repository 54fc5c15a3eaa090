#pragma once

#include "runtime/Broadcast.h"
#include "runtime/Channel.h"

#include <QMetaObject>

#include <memory>
#include <mutex>
#include <stop_token>

namespace taldo::sync {

// Whether the network path is usable, and every change of it to any number
// of listeners, each on a stream of its own.
//
// The monitored object follows the system's network information (the
// NetworkManager backend when it runs, else the GLib one): offline only while
// it reports the network disconnected, online otherwise, and online when no
// backend loads. The fed object follows a stream of flags instead.
//
// Built on a thread with an event loop (the main thread in the application),
// where the monitor's reports and the fed stream are read. isOnline() and
// changes() may be called from any thread. Only changes are announced: the
// same flag twice reaches no listener. Destroying the object ends every
// listener's stream.
class Reachability final {
public:
    Reachability();
    Reachability(runtime::Channel<bool> updates, bool initial);
    ~Reachability();
    Reachability(const Reachability &) = delete;
    Reachability &operator=(const Reachability &) = delete;

    bool isOnline() const;

    // A new stream of the changes made from now on (not the current flag); a
    // listener that falls behind sees only the newest change. It stops being
    // fed when its channel is dropped.
    runtime::Channel<bool> changes();

private:
    struct State {
        std::mutex mutex;
        bool isOnline = true;
        runtime::Broadcast<bool> listeners;
    };

    static void publish(State &state, bool online);

    std::shared_ptr<State> m_state = std::make_shared<State>();
    QMetaObject::Connection m_monitor;
    std::stop_source m_feeder;
};

} // namespace taldo::sync
