#pragma once

#include <cstdint>
#include <span>

namespace taldo::store::CRC32 {

// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320, initial and
// final XOR 0xFFFFFFFF). The empty buffer gives 0.
std::uint32_t checksum(std::span<const std::uint8_t> bytes);

} // namespace taldo::store::CRC32
