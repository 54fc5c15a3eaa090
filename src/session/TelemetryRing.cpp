/*
 * Keeps the waiting events in m_count consecutive slots from m_head, wrapping at the end of the
 * buffer, with one mutex over all the changing state. ingest() is the producer and drain() empties
 * the ring. m_drainScheduled joins them: a push sets it and a drain clears it, so a burst of
 * pushes asks for one drain. A requested drain must really run, or no later push will ask again.
 */
#include "session/TelemetryRing.h"

#include "runtime/Errors.h"

#include <algorithm>

namespace taldo::session {

TelemetryRing::TelemetryRing(std::size_t capacity) : m_capacity(std::max<std::size_t>(1, capacity))
{
    m_buffer.resize(m_capacity);
}

bool TelemetryRing::push(ble::DeviceEvent event)
{
    std::lock_guard lock(m_mutex);
    // In a full ring this index wraps onto the oldest event, so the head must move on. With
    // capacity 3, head 1 and count 3, slot 4 % 3 = 1 is overwritten and the head becomes 2.
    m_buffer[(m_head + m_count) % m_capacity] = std::move(event);
    if (m_count == m_capacity) {
        m_head = (m_head + 1) % m_capacity;
        ++m_dropped;
    } else {
        ++m_count;
    }
    return !std::exchange(m_drainScheduled, true);
}

void TelemetryRing::countDropped(std::int64_t count)
{
    std::lock_guard lock(m_mutex);
    m_dropped += count;
}

TelemetryRing::Drained TelemetryRing::drain()
{
    Drained out;
    std::lock_guard lock(m_mutex);
    out.events.reserve(m_count);
    for (std::size_t k = 0; k < m_count; ++k) {
        auto &entry = m_buffer[(m_head + k) % m_capacity];
        if (entry)
            out.events.push_back(std::move(*entry));
        entry.reset();
    }
    out.dropped = std::exchange(m_dropped, 0);
    m_head = 0;
    m_count = 0;
    // Cleared under the same lock that empties the ring, so an event pushed right afterwards asks
    // for a new drain instead of waiting unnoticed.
    m_drainScheduled = false;
    return out;
}

QCoro::Task<> TelemetryRing::ingest(runtime::Channel<ble::DeviceEvent> events, std::shared_ptr<TelemetryRing> ring,
                                    std::function<void()> requestDrain, std::stop_token stop)
{
    std::uint64_t told = 0;
    try {
        while (auto event = co_await events.next(stop)) {
            // The stream reports a running total, so only the growth is added: after 5, a total of
            // 8 adds 3.
            if (const auto lost = events.dropped(); lost > told) {
                ring->countDropped(static_cast<std::int64_t>(lost - told));
                told = lost;
            }
            // The ring's lock is already released here, so the callback may itself call drain().
            if (ring->push(std::move(*event)))
                requestDrain();
        }
    } catch (const runtime::CancelledError &) {
        // The session ended its ingest.
    }
}

} // namespace taldo::session
