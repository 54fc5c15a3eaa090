#pragma once

#include "ble/Advertisement.h"
#include "ble/DiscoveredPeripheral.h"
#include "ble/ScanFilter.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace taldo::ble {

// What the radio has heard from each peripheral, and the scan and
// advertisement streams that listen to it. A plain object: its owner (the
// radio's core) serialises every call.
//
// The table keeps, per peripheral, the last advertised name, the union of the
// services it ever advertised and the last RSSI. It forgets peripherals only
// when more than kMaxIds are tracked, and then only those unheard for more
// than kIdle that have no link.
class DiscoveryTable {
public:
    static constexpr std::size_t kMaxIds = 512;
    static constexpr std::chrono::seconds kIdle{600};
    // An advertised RSSI older than this no longer stands for the current one.
    static constexpr std::chrono::seconds kRssiFresh{10};
    // The value for "no RSSI": heard, but not delivered to any stream.
    static constexpr std::int64_t kNoRssi = 127;

    // One advertisement as the radio reports it.
    struct Sighting {
        core::Uuid id;
        // The peripheral's name as the platform knows it.
        std::optional<std::string> name;
        std::optional<std::string> localName;
        std::int64_t rssi = kNoRssi;
        std::vector<core::blecodec::BLEUUID> services;
        std::optional<std::vector<std::uint8_t>> manufacturerData;
    };

    using Key = std::uint64_t;

    Key addScan(ScanFilter filter, runtime::Sender<DiscoveredPeripheral> sender);
    Key addListener(ScanFilter filter, runtime::Sender<Advertisement> sender);
    void remove(Key key);
    // Ends every scan stream; advertisement streams stay.
    void finishScans();
    bool hasConsumers() const { return !m_consumers.empty(); }

    // Records the sighting and offers it to every matching stream (unless its
    // RSSI is kNoRssi). `isLinked` protects peripherals from eviction.
    void heard(const Sighting &sighting, runtime::MonotonicTime now,
               const std::function<bool(const core::Uuid &)> &isLinked);

    bool knows(const core::Uuid &id) const { return m_entries.contains(id); }
    std::optional<std::string> advertisedName(const core::Uuid &id) const;
    std::optional<std::string> platformName(const core::Uuid &id) const;
    // The last delivered RSSI, when it is at most kRssiFresh old.
    std::optional<std::int64_t> recentRssi(const core::Uuid &id, runtime::MonotonicTime now) const;
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::optional<std::string> name;
        std::optional<std::string> advertisedName;
        std::set<core::blecodec::BLEUUID> services;
        std::optional<std::int64_t> rssi;
        runtime::MonotonicTime rssiAt;
        runtime::MonotonicTime lastSeen;
    };
    struct Consumer {
        ScanFilter filter;
        runtime::Sender<DiscoveredPeripheral> scan;    // valid for scan() streams
        runtime::Sender<Advertisement> advertisements; // valid for advertisements() streams
    };

    void evictIdle(runtime::MonotonicTime now, const std::function<bool(const core::Uuid &)> &isLinked);

    std::map<core::Uuid, Entry> m_entries;
    runtime::MonotonicTime m_oldestSeen{};
    std::map<Key, Consumer> m_consumers;
    Key m_next = 0;
};

} // namespace taldo::ble
