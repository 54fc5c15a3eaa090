/*
 * Keeps the recent packets of each slot and characteristic in one map under a mutex. begin() makes
 * a token live, record() compares its own token with the live one before it touches the map, and
 * remove() drops token and traces together, so packets that come later change nothing until the
 * next begin().
 */
#include "ble/TraceStore.h"

#include "ble/PacketReader.h"

namespace taldo::ble {

void TraceStore::clear(SensorSlot slot)
{
    m_live.erase(slot);
    // The slot leads the key, so one slot's traces lie side by side and the walk can end at the
    // first other slot.
    const auto first = m_entries.lower_bound({slot, core::blecodec::BLEUUID(std::string_view())});
    auto last = first;
    while (last != m_entries.end() && last->first.first == slot)
        ++last;
    m_entries.erase(first, last);
}

void TraceStore::begin(SensorSlot slot, const core::Uuid &token)
{
    std::lock_guard lock(m_mutex);
    clear(slot);
    m_live[slot] = token;
}

void TraceStore::remove(SensorSlot slot)
{
    std::lock_guard lock(m_mutex);
    clear(slot);
}

std::vector<BleTrace> TraceStore::all() const
{
    std::vector<BleTrace> out;
    std::lock_guard lock(m_mutex);
    out.reserve(m_entries.size());
    for (const auto &[key, trace] : m_entries)
        out.push_back(trace);
    return out;
}

void TraceStore::record(SensorSlot slot, const core::Uuid &token, const core::blecodec::BLEUUID &characteristic,
                        std::span<const std::uint8_t> data, runtime::MonotonicTime at)
{
    // The texts and the decoding are made before the lock, which keeps other threads waiting for
    // the map update only.
    auto latest = BleTrace::hexText(data, 24);
    BlePacket packet{BleTrace::hexText(data), at, m_clock.wall(), PacketReader::read(characteristic, data)};

    std::lock_guard lock(m_mutex);
    const auto live = m_live.find(slot);
    if (live == m_live.end() || live->second != token)
        return;
    auto [it, fresh] = m_entries.try_emplace({slot, characteristic});
    auto &trace = it->second;
    if (fresh) {
        trace.slot = slot;
        trace.characteristic = characteristic;
        trace.firstAt = at;
    }
    ++trace.count;
    trace.bytes = static_cast<std::int64_t>(data.size());
    trace.hex = std::move(latest);
    trace.at = at;
    // Makes room for the new packet: with a limit of 50 and 50 held, one goes and the push brings
    // it back to 50. `count` still counts the dropped ones.
    if (trace.packets.size() >= BleTrace::maxPackets)
        trace.packets.erase(trace.packets.begin(), trace.packets.end() - (BleTrace::maxPackets - 1));
    trace.packets.push_back(std::move(packet));
}

} // namespace taldo::ble
