/*
 * Computes a CRC-32 with a lookup table, one byte per step.
 */
#include "store/Crc32.h"

#include <array>

namespace taldo::store::CRC32 {
namespace {

std::array<std::uint32_t, 256> buildTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Entry 128 shifts down to 1 in seven rounds, and the eighth leaves 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

} // namespace

std::uint32_t checksum(std::span<const std::uint8_t> bytes)
{
    // Built once, on the first call; concurrent first calls wait for it.
    static const std::array<std::uint32_t, 256> table = buildTable();
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        reg = (reg >> 8) ^ table[(reg ^ b) & 0xFFu];
    return reg ^ 0xFFFFFFFFu;
}

} // namespace taldo::store::CRC32
