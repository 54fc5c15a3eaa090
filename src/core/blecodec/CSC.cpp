/*
 * Decodes a speed-and-cadence packet whose flag byte says which counter pairs follow, wheel before
 * crank; a pair running past the end makes the reader throw, and the whole packet is dropped.
 */
#include "core/blecodec/CSC.h"

#include "core/blecodec/ByteReader.h"

namespace taldo::core::blecodec {

std::optional<CSCMeasurement> CSC::parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    try {
        ByteReader r(bytes);
        const std::uint8_t flags = r.u8();
        CSCMeasurement m;
        if (flags & 0x01) {
            m.wheelRevolutions = r.u32();
            m.wheelEventTime1024 = r.u16();
        }
        if (flags & 0x02) {
            m.crankRevolutions = r.u16();
            m.crankEventTime1024 = r.u16();
        }
        return m;
    } catch (const ByteReader::Short &) {
        return std::nullopt;
    }
}

} // namespace taldo::core::blecodec
