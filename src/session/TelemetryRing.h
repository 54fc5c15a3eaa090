#pragma once

#include "ble/DeviceEvent.h"
#include "runtime/Channel.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace taldo::session {

// Device events waiting for the session: a fixed ring written by the ingest
// task and emptied by the session. A full ring overwrites its oldest event
// and counts it as dropped, so the producer never waits and a slow session
// never builds a backlog. push() and drain() may be called from any thread;
// each holds the lock only to copy events in or out.
class TelemetryRing {
public:
    // At least 1.
    explicit TelemetryRing(std::size_t capacity);

    std::size_t capacity() const { return m_capacity; }

    // True for the first push since the last drain: the caller then asks
    // the session for a drain.
    bool push(ble::DeviceEvent event);

    struct Drained {
        std::vector<ble::DeviceEvent> events; // oldest first
        std::int64_t dropped = 0;             // overwritten since the last drain
    };
    Drained drain();
    // Adds events lost before they reached the ring (the device layer's
    // subscription keeps only its newest ones) to those the next drain reports.
    void countDropped(std::int64_t count);

    // The ingest task: pushes every event of `events` into `ring` and calls
    // `requestDrain` after each push that asks for one; what the stream
    // itself dropped is counted as dropped. Ends with the stream or on `stop`.
    static QCoro::Task<> ingest(runtime::Channel<ble::DeviceEvent> events, std::shared_ptr<TelemetryRing> ring,
                                std::function<void()> requestDrain, std::stop_token stop);

private:
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::vector<std::optional<ble::DeviceEvent>> m_buffer;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::int64_t m_dropped = 0;
    bool m_drainScheduled = false;
};

} // namespace taldo::session
