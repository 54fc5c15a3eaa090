#pragma once

// Fuzz inputs as FIT files. An input whose first byte is a header size (12
// or 14) is a whole file as it came; any other first byte is dropped and the
// rest becomes the records of a file whose header, data size and CRC are made
// right, so that mutations reach the records instead of failing the checks.

#include "Fuzz.h"

#include "core/fit/FitCRC.h"

namespace taldo::fuzz {

inline Bytes fitFile(std::span<const std::uint8_t> input)
{
    if (!input.empty() && (input[0] == 12 || input[0] == 14))
        return Bytes(input.begin(), input.end());
    const auto records = input.empty() ? input : input.subspan(1);
    Bytes out{14, 0x20, 0x5C, 0x08, 0, 0, 0, 0, '.', 'F', 'I', 'T', 0, 0};
    const auto size = static_cast<std::uint32_t>(records.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    out.insert(out.end(), records.begin(), records.end());
    const std::uint16_t crc = core::FitCRC::crc(out);
    out.push_back(static_cast<std::uint8_t>(crc));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return out;
}

// True when the file holds all the data its header declares and the CRC
// after it: bytes appended then lie after the CRC and must change nothing.
inline bool hasWholeData(const Bytes &file)
{
    if (file.size() < 14 || (file[0] != 12 && file[0] != 14))
        return false;
    const std::uint64_t d = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<std::uint64_t>(file[7]) << 24);
    return file.size() >= file[0] + d + 2;
}

} // namespace taldo::fuzz
