#pragma once

#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace taldo::ble {

// One advertisement heard from one peripheral.
struct Advertisement {
    core::Uuid id;
    // The peripheral's name as the platform knows it, else the advertised local name.
    std::optional<std::string> name;
    // The local name this advertisement carried.
    std::optional<std::string> localName;
    std::int64_t rssi = 0;
    // Every service the peripheral has advertised, not only in this packet.
    std::set<core::blecodec::BLEUUID> services;
    // Company identifier (little-endian) followed by its data.
    std::optional<std::vector<std::uint8_t>> manufacturerData;
    runtime::MonotonicTime at;

    friend bool operator==(const Advertisement &, const Advertisement &) = default;
};

} // namespace taldo::ble
