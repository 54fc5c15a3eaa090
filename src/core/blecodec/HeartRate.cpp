/*
 * Decodes one heart-rate packet front to back, its first byte saying which fields follow; a bpm or
 * energy field that is declared but cut short rejects the whole packet.
 */
#include "core/blecodec/HeartRate.h"

namespace taldo::core::blecodec {

std::optional<HeartRateMeasurement> HeartRate::parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const std::uint8_t flags = bytes[0];
    HeartRateMeasurement m;
    std::size_t at = 1;
    if (flags & 0x01) {
        if (bytes.size() < 3)
            return std::nullopt;
        m.bpm = bytes[1] | (bytes[2] << 8);
        at = 3;
    } else {
        if (bytes.size() < 2)
            return std::nullopt;
        m.bpm = bytes[1];
        at = 2;
    }
    if (flags & 0x08) { // energy expended, skipped
        if (bytes.size() < at + 2)
            return std::nullopt;
        at += 2;
    }
    if (flags & 0x10) {
        m.rrIntervals_ms.reserve((bytes.size() - at) / 2);
        // Takes whole pairs only, so an odd last byte is ignored. A count of 800 gives 800000 /
        // 1024 = 781.25 ms.
        for (; at + 1 < bytes.size(); at += 2) {
            const std::int64_t count = bytes[at] | (bytes[at + 1] << 8);
            m.rrIntervals_ms.push_back(static_cast<double>(count * 1000) * (1.0 / 1024.0));
        }
    }
    return m;
}

} // namespace taldo::core::blecodec
