#include "core/fit/FitCRC.h"

#include <array>

namespace taldo::core::FitCRC {

namespace {

// A byte at a time: the same function as the protocol's nibble-wise form
// (reflected polynomial 0x8005), eight times fewer table steps.
constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
        table[i] = static_cast<std::uint16_t>(c);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> table = makeTable();

} // namespace

std::uint16_t crc(std::span<const std::uint8_t> bytes, std::uint16_t seed)
{
    std::uint16_t c = seed;
    for (const std::uint8_t b : bytes)
        c = static_cast<std::uint16_t>((c >> 8) ^ table[(c ^ b) & 0xFF]);
    return c;
}

} // namespace taldo::core::FitCRC
