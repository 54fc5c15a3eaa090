/*
 * Merges what the radio hears into one entry per peripheral and passes sightings on to the streams
 * whose filter accepts them. heard() is the way in: it updates the entry, builds one advertisement
 * from it, trims the table once it has outgrown its limit, and then delivers. Scan and
 * advertisement streams share one map and one key counter, and a consumer's kind is told by which
 * of its two senders is valid. The lookups at the end only read the stored entries.
 */
#include "ble/DiscoveryTable.h"

#include <algorithm>

namespace taldo::ble {

DiscoveryTable::Key DiscoveryTable::addScan(ScanFilter filter, runtime::Sender<DiscoveredPeripheral> sender)
{
    m_consumers.emplace(m_next, Consumer{std::move(filter), std::move(sender), {}});
    return m_next++;
}

DiscoveryTable::Key DiscoveryTable::addListener(ScanFilter filter, runtime::Sender<Advertisement> sender)
{
    m_consumers.emplace(m_next, Consumer{std::move(filter), {}, std::move(sender)});
    return m_next++;
}

void DiscoveryTable::remove(Key key)
{
    m_consumers.erase(key);
}

void DiscoveryTable::finishScans()
{
    std::vector<runtime::Sender<DiscoveredPeripheral>> ending;
    for (auto it = m_consumers.begin(); it != m_consumers.end();) {
        if (it->second.scan.isValid()) {
            ending.push_back(std::move(it->second.scan));
            it = m_consumers.erase(it);
        } else {
            ++it;
        }
    }
    // Finishing runs termination handlers, which must find the table settled.
    for (auto &sender : ending)
        sender.finish();
}

void DiscoveryTable::heard(const Sighting &sighting, runtime::MonotonicTime now,
                           const std::function<bool(const core::Uuid &)> &isLinked)
{
    // The first entry restarts the lower bound that evictIdle() tests; a bound left far in the
    // past would only cause sweeps that find nothing.
    if (m_entries.empty())
        m_oldestSeen = now;
    auto &entry = m_entries[sighting.id];
    entry.lastSeen = now;
    if (sighting.name)
        entry.name = sighting.name;
    if (sighting.localName)
        entry.advertisedName = sighting.localName;
    // Delivery below uses this union, so a service heard in an earlier packet still counts for the
    // filter.
    entry.services.insert(sighting.services.begin(), sighting.services.end());
    // The value and its time change together: a sighting without RSSI must not make an old reading
    // look fresh.
    if (sighting.rssi != kNoRssi) {
        entry.rssi = sighting.rssi;
        entry.rssiAt = now;
    }
    Advertisement advertisement{sighting.id,
                                sighting.name ? sighting.name : sighting.localName,
                                sighting.localName,
                                sighting.rssi,
                                entry.services,
                                sighting.manufacturerData,
                                now};
    // The entry just heard is never idle, so `entry` stays valid.
    if (m_entries.size() > kMaxIds)
        evictIdle(now, isLinked);
    if (sighting.rssi == kNoRssi)
        return;

    for (auto &[key, consumer] : m_consumers) {
        if (!consumer.filter.matches(advertisement.services, advertisement.id))
            continue;
        if (consumer.scan.isValid())
            consumer.scan.send(DiscoveredPeripheral{advertisement.id, advertisement.name, advertisement.rssi,
                                                    advertisement.services, advertisement.manufacturerData,
                                                    std::nullopt});
        else
            consumer.advertisements.send(advertisement);
    }
}

void DiscoveryTable::evictIdle(runtime::MonotonicTime now, const std::function<bool(const core::Uuid &)> &isLinked)
{
    // m_oldestSeen is at most the oldest entry's time: while it is recent
    // enough nothing can be idle, and the sweep is skipped.
    if (now - m_oldestSeen <= kIdle)
        return;
    // With now at 1000 s, an entry last heard at 399 s is 601 s old and goes unless it is linked;
    // one heard at 400 s stays.
    std::erase_if(m_entries, [&](const auto &item) {
        return now - item.second.lastSeen > kIdle && !(isLinked && isLinked(item.first));
    });
    // Starting from now, the loop lowers the bound to the oldest entry left, linked ones included.
    m_oldestSeen = now;
    for (const auto &[id, entry] : m_entries)
        m_oldestSeen = std::min(m_oldestSeen, entry.lastSeen);
}

std::optional<std::string> DiscoveryTable::advertisedName(const core::Uuid &id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? std::nullopt : it->second.advertisedName;
}

std::optional<std::string> DiscoveryTable::platformName(const core::Uuid &id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? std::nullopt : it->second.name;
}

std::optional<std::int64_t> DiscoveryTable::recentRssi(const core::Uuid &id, runtime::MonotonicTime now) const
{
    const auto it = m_entries.find(id);
    // A reading exactly kRssiFresh old still counts.
    if (it == m_entries.end() || !it->second.rssi || now - it->second.rssiAt > kRssiFresh)
        return std::nullopt;
    return it->second.rssi;
}

} // namespace taldo::ble
