#pragma once

#include "ble/BleTrace.h"
#include "ble/SensorSlot.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace taldo::ble {

// The in-memory packet trace of every assigned slot, per characteristic.
// Every member may be called from any thread. A slot records only under the
// token of its current generation, so a link left over from an earlier
// assignment cannot write into the new one. `clock` stamps packets with wall
// time and must outlive the store.
class TraceStore {
public:
    explicit TraceStore(const runtime::Clock &clock) : m_clock(clock) {}

    // Starts a new generation: drops the slot's traces, `token` becomes live.
    void begin(SensorSlot slot, const core::Uuid &token);
    // Ends the slot's generation and drops its traces.
    void remove(SensorSlot slot);
    // Every trace, by slot order and then characteristic text. A snapshot.
    std::vector<BleTrace> all() const;
    // Records one packet when `token` is the slot's live token.
    void record(SensorSlot slot, const core::Uuid &token, const core::blecodec::BLEUUID &characteristic,
                std::span<const std::uint8_t> data, runtime::MonotonicTime at);

private:
    using Key = std::pair<SensorSlot, core::blecodec::BLEUUID>;

    void clear(SensorSlot slot); // under m_mutex

    const runtime::Clock &m_clock;
    mutable std::mutex m_mutex;
    // Ordered as all() lists them.
    std::map<Key, BleTrace> m_entries;
    std::map<SensorSlot, core::Uuid> m_live;
};

} // namespace taldo::ble
