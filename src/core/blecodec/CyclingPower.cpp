/*
 * Decodes a power packet by reading flags and signed power, then walking the optional fields in
 * wire order, so that crank data is found whichever fields precede it.
 */
#include "core/blecodec/CyclingPower.h"

#include "core/blecodec/ByteReader.h"

#include <array>
#include <utility>

namespace taldo::core::blecodec {

std::optional<PowerMeasurement> CyclingPower::parseMeasurement(std::span<const std::uint8_t> bytes)
{
    // Optional fields in wire order: flag bit and width. Bit 5 is the crank data we read.
    static constexpr std::array<std::pair<int, int>, 10> kFields{
        {{0, 1}, {2, 2}, {4, 6}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {9, 2}, {10, 2}, {11, 2}}};
    if (bytes.size() < 4)
        return std::nullopt;
    try {
        ByteReader r(bytes);
        const std::uint16_t flags = r.u16();
        PowerMeasurement m;
        m.power_w = r.s16();
        for (const auto &[bit, width] : kFields) {
            if (!((flags >> bit) & 1u))
                continue;
            if (bit == 5) {
                m.crankRevolutions = r.u16();
                m.crankEventTime1024 = r.u16();
            } else {
                // Unused fields must still be passed: with bits 0 and 5 set, one byte is skipped
                // and the crank count starts at offset 5.
                r.skip(width);
            }
        }
        return m;
    } catch (const ByteReader::Short &) {
        return std::nullopt;
    }
}

} // namespace taldo::core::blecodec
