#pragma once

// The Battery Level characteristic.

#include <cstdint>
#include <optional>
#include <span>

namespace taldo::core::blecodec {

struct BatteryLevel {
    BatteryLevel() = delete;
    // The percentage 0 to 100; nothing for an empty payload or a byte above 100.
    static std::optional<std::int64_t> parse(std::span<const std::uint8_t> bytes)
    {
        if (bytes.empty() || bytes[0] > 100)
            return std::nullopt;
        return bytes[0];
    }
};

} // namespace taldo::core::blecodec
