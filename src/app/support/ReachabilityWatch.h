#pragma once

#include "runtime/Channel.h"

#include <QObject>

#include <functional>
#include <stop_token>

namespace taldo::app {

// Tells a screen's model each change of the network state, on the main
// thread, until the watch goes.
class ReachabilityWatch {
public:
    ReachabilityWatch() = default;
    ~ReachabilityWatch() { m_stop.request_stop(); }
    ReachabilityWatch(const ReachabilityWatch &) = delete;
    ReachabilityWatch &operator=(const ReachabilityWatch &) = delete;

    // Ends the previous watch. `changed` is called while `receiver` lives.
    void watch(runtime::Channel<bool> changes, QObject *receiver, std::function<void(bool online)> changed);
    void stop() { m_stop.request_stop(); }

private:
    std::stop_source m_stop;
};

} // namespace taldo::app
