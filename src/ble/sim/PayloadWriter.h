#pragma once

#include "core/support/Rounding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

namespace taldo::ble {

// Builds the little-endian payloads of the simulated devices.
class PayloadWriter
{
public:
    // Halves away from zero, saturating at the 64-bit range. A number that is
    // not finite has no payload form and is refused.
    static std::int64_t rounded(double value)
    {
        if (!std::isfinite(value))
            throw std::invalid_argument("a simulated device was given a number that is not finite");
        return core::saturatingCast(core::roundHalfAwayFromZero(value));
    }

    PayloadWriter &u8(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Clamped to -32768...32767.
    PayloadWriter &s16(std::int64_t value)
    {
        constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
        return low16(value < lo ? lo : value > hi ? hi : value);
    }
    // The low 16 bits, unclamped.
    PayloadWriter &low16(std::int64_t value)
    {
        const auto bits = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF);
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        return *this;
    }
    PayloadWriter &u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
        return *this;
    }
    PayloadWriter &append(std::span<const std::uint8_t> data)
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace taldo::ble
