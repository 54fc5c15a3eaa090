#pragma once

#include <cstdint>
#include <span>

namespace taldo::core {

// The CRC-16 of FIT files (the reflected 0x8005 polynomial without final
// exclusive-or). Appending a CRC low byte first makes the CRC of the whole 0,
// so a sound FIT file has CRC 0 over all its bytes.
namespace FitCRC {
std::uint16_t crc(std::span<const std::uint8_t> bytes, std::uint16_t seed = 0);
} // namespace FitCRC

} // namespace taldo::core
