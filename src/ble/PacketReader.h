#pragma once

#include "core/blecodec/BLEIdentifiers.h"

#include <cstdint>
#include <span>
#include <string>

namespace taldo::ble {

// Words traced packets for the diagnostics screens: a short name per
// characteristic and a one-line Spanish reading per payload. Pure; never fails.
struct PacketReader {
    PacketReader() = delete;

    static std::string characteristicName(const core::blecodec::BLEUUID &characteristic);
    static std::string read(const core::blecodec::BLEUUID &characteristic, std::span<const std::uint8_t> data);
};

} // namespace taldo::ble
