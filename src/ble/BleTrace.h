#pragma once

#include "ble/SensorSlot.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Instant.h"
#include "runtime/Clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace taldo::ble {

// One traced packet.
struct BlePacket {
    // The whole payload in hexadecimal.
    std::string hex;
    // Arrival instant given by the link (or the advertisement's instant).
    runtime::MonotonicTime at;
    // The store's wall clock when the packet was recorded.
    core::Instant wall;
    // PacketReader's reading of the payload.
    std::string read;

    friend bool operator==(const BlePacket &, const BlePacket &) = default;
};

// What one slot's device recently sent on one characteristic.
struct BleTrace {
    static constexpr std::size_t maxPackets = 30;

    SensorSlot slot;
    core::blecodec::BLEUUID characteristic{std::uint16_t{0}};
    // Packets recorded in the slot's current generation.
    std::int64_t count = 0;
    // Length of the latest payload.
    std::int64_t bytes = 0;
    // The first 24 bytes of the latest payload.
    std::string hex;
    runtime::MonotonicTime at;
    runtime::MonotonicTime firstAt;
    // The newest packets, oldest first.
    std::vector<BlePacket> packets;

    // Two lower-case digits per byte, separated by one space ("44 02 5a"),
    // of the first `limit` bytes (all of them without a limit).
    static std::string hexText(std::span<const std::uint8_t> data, std::optional<std::size_t> limit = std::nullopt);

    friend bool operator==(const BleTrace &, const BleTrace &) = default;
};

} // namespace taldo::ble
