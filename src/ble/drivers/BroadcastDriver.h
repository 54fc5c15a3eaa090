#pragma once

#include "ble/Advertisement.h"
#include "ble/Capabilities.h"
#include "ble/DeviceStatus.h"
#include "ble/EventSink.h"
#include "ble/SensorSlot.h"
#include "ble/TraceStore.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace taldo::ble {

// The driver of a room thermometer heard only through its advertisements.
// Decodes each one, traces its raw data, publishes readings and status, and
// declares the device lost when no valid reading has come for `lostAfter`.
//
// Home: the devices thread, where start and stop run. Its consumer and
// watchdog tasks hold it weakly. The device manager reads `state()` from any
// thread. Status changes are logged in the "devices" category.
class BroadcastDriver : public QObject {
public:
    struct State {
        DeviceStatus status = DeviceStatus::connecting;
        std::optional<Capabilities> capabilities;
        std::optional<std::int64_t> battery;
        std::optional<std::string> advertisedName;
        std::optional<core::Instant> lastSeen;
        friend bool operator==(const State &, const State &) = default;
    };

    BroadcastDriver(SensorSlot slot, core::Uuid id, core::Uuid token, EventSink sink,
                    std::shared_ptr<TraceStore> traces, runtime::Clock &clock, runtime::Duration lostAfter);
    ~BroadcastDriver() override;

    // Consumes the advertisements and starts watching for silence. Once only:
    // later calls, and calls after stop, do nothing.
    void start(runtime::Channel<Advertisement> advertisements);
    // Ends consuming and watching for good; publishes nothing.
    void stop();

    // A copy of the shared state.
    State state() const;
    const SensorSlot &slot() const { return m_slot; }
    const core::Uuid &id() const { return m_id; }

private:
    void handle(const Advertisement &advertisement);
    void armWatchdog();
    // Silence has lasted lostAfter: the slot is lost (said once), its battery unknown.
    void declareLost();
    static QCoro::Task<void> watch(QPointer<BroadcastDriver> self, std::stop_token stop);

    const SensorSlot m_slot;
    const core::Uuid m_id;
    const core::Uuid m_token;
    const EventSink m_sink;
    const std::shared_ptr<TraceStore> m_traces;
    runtime::Clock &m_clock;
    const runtime::Duration m_lostAfter;
    mutable std::mutex m_sharedMutex;
    State m_shared;
    std::optional<std::stop_source> m_consumer;
    std::optional<std::stop_source> m_watchdog;
    runtime::MonotonicTime m_lastValid;
    bool m_stopped = false;
};

} // namespace taldo::ble
