#include "core/fit/FitCRC.h"

#include <array>

namespace taldo::core::FitCRC {

namespace {
constexpr std::array<std::uint16_t, 16> table = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                                 0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
} // namespace

std::uint16_t crc(std::span<const std::uint8_t> bytes, std::uint16_t seed)
{
    std::uint16_t c = seed;
    for (const std::uint8_t b : bytes) {
        std::uint16_t tmp = table[c & 0xF];
        c = (c >> 4) & 0x0FFF;
        c = c ^ tmp ^ table[b & 0xF];
        tmp = table[c & 0xF];
        c = (c >> 4) & 0x0FFF;
        c = c ^ tmp ^ table[(b >> 4) & 0xF];
    }
    return c;
}

} // namespace taldo::core::FitCRC
