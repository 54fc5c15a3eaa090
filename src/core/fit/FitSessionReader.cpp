/*
 * Adds up the distances of the session messages by walking their fields with a running offset, and
 * treats damage as the end of the input. When the header or checksum check fails, no message has
 * been visited yet and the result is nothing.
 */
#include "core/fit/FitSessionReader.h"

#include "core/fit/FitContainer.h"
#include "core/structure/StructureError.h"

namespace taldo::core {

namespace {
constexpr std::int64_t sessionMesg = 18;
constexpr std::int64_t totalDistanceField = 9;
} // namespace

std::optional<double> FitSessionReader::totalDistance_m(std::span<const std::uint8_t> data)
{
    std::optional<double> total;
    try {
        FitContainer::forEach(data, [&](const FitContainer::Definition &def, std::span<const std::uint8_t> bytes) {
            if (def.global != sessionMesg)
                return;
            std::size_t offset = 0;
            for (const auto &f : def.fields) {
                const auto size = static_cast<std::size_t>(f.size);
                // The raw value is in hundredths of a metre: 1234567 adds 12345.67.
                if (f.num == totalDistanceField)
                    if (const auto v = FitContainer::unsigned_(bytes.subspan(offset, size), def.bigEndian))
                        total = total.value_or(0) + *v / 100.0;
                offset += size;
            }
        });
    } catch (const StructureError &) {
        // The distance summed before the damage is still the best answer.
    }
    return total;
}

} // namespace taldo::core
