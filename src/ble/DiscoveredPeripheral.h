#pragma once

#include "core/blecodec/BLEIdentifiers.h"
#include "core/blecodec/Govee.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace taldo::ble {

// One scan result.
struct DiscoveredPeripheral {
    core::Uuid id;
    std::optional<std::string> name;
    std::int64_t rssi = 0;
    std::set<core::blecodec::BLEUUID> services;
    std::optional<std::vector<std::uint8_t>> manufacturerData;
    // A room-thermometer reading; the central leaves it empty, the device
    // manager fills it in for room-thermometer scans.
    std::optional<core::blecodec::GoveeReading> broadcast;

    friend bool operator==(const DiscoveredPeripheral &, const DiscoveredPeripheral &) = default;
};

} // namespace taldo::ble
