/*
 * Splits a FIT file into its messages. After the size, signature and checksum checks, one cursor
 * runs from the end of the header to the end of the data: a definition message fills one of 16
 * local slots, and a data message is cut out by the length stored in its slot and passed to the
 * body. The bytes left are checked before a message is read, and a shortfall throws
 * StructureError, by which time the body may already have seen earlier messages.
 */
#include "core/fit/FitContainer.h"

#include "core/fit/FitCRC.h"
#include "core/structure/StructureError.h"

#include <algorithm>
#include <array>

namespace taldo::core {

namespace {

const char *const incomplete = "el archivo FIT está incompleto o dañado";
const char *const notFit = "el archivo no es un FIT válido";
const char *const badCrc = "el archivo FIT está dañado (la suma de verificación no coincide)";

std::uint32_t little(std::span<const std::uint8_t> b, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

} // namespace

void FitContainer::forEach(std::span<const std::uint8_t> data, const Body &body)
{
    // The shortest input is a 12-byte header plus a 2-byte CRC; this check also keeps the
    // subtraction of h + 2 below from wrapping.
    if (data.size() < 14 || (data[0] != 12 && data[0] != 14) || data.size() < std::size_t{data[0]} + 2)
        throw StructureError(incomplete);
    if (data[8] != '.' || data[9] != 'F' || data[10] != 'I' || data[11] != 'T')
        throw StructureError(notFit);
    const std::size_t h = data[0];
    const std::size_t d = little(data, 4, 4);
    if (data.size() - h - 2 < d)
        throw StructureError(incomplete);
    const std::size_t end = h + d;
    // The stored CRC follows the data, low byte first, and covers the header too; bytes after it
    // are ignored.
    if (FitCRC::crc(data.first(end)) != little(data, end, 2))
        throw StructureError(badCrc);

    std::array<std::optional<Definition>, 16> definitions;
    std::array<std::size_t, 16> lengths{}; // bytes of a data message of each local type
    std::size_t p = h;
    while (p < end) {
        const std::uint8_t header = data[p++];
        if ((header & 0xC0) == 0x40) {
            if (end - p < 5)
                throw StructureError(incomplete);
            Definition def;
            def.bigEndian = data[p + 1] == 1;
            def.global = def.bigEndian ? (data[p + 2] << 8 | data[p + 3]) : (data[p + 3] << 8 | data[p + 2]);
            const std::size_t n = data[p + 4];
            p += 5;
            if (end - p < 3 * n)
                throw StructureError(incomplete);
            def.fields.reserve(n);
            for (std::size_t i = 0; i < n; ++i, p += 3)
                def.fields.push_back({data[p], data[p + 1]});
            if (header & 0x20) {
                if (end - p < 1)
                    throw StructureError(incomplete);
                const std::size_t m = data[p++];
                if (end - p < 3 * m)
                    throw StructureError(incomplete);
                for (std::size_t i = 0; i < m; ++i, p += 3)
                    def.devSize += data[p + 1];
            }
            // Worked out once per definition, since data messages carry no length of their own.
            std::size_t length = static_cast<std::size_t>(def.devSize);
            for (const auto &f : def.fields)
                length += static_cast<std::size_t>(f.size);
            lengths[header & 0x0F] = length;
            definitions[header & 0x0F] = std::move(def);
            continue;
        }
        // A compressed-timestamp header has only two bits for the local type: 0xE3 gives 7 & 3 =
        // 3. Its time offset in the low five bits is not used.
        const std::size_t local = (header & 0x80) ? ((header >> 5) & 0x03) : (header & 0x0F);
        const auto &def = definitions[local];
        if (!def)
            throw StructureError(incomplete);
        const std::size_t length = lengths[local];
        if (end - p < length)
            throw StructureError(incomplete);
        body(*def, data.subspan(p, length));
        p += length;
    }
}

std::optional<std::uint32_t> FitContainer::unsigned_(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    if (bytes.size() != 1 && bytes.size() != 2 && bytes.size() != 4)
        return std::nullopt;
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; }))
        return std::nullopt;
    std::uint32_t v = 0;
    // The bytes 34 12 in little-endian order are taken from the last one, giving 0x1234.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        v = (v << 8) | bytes[bigEndian ? i : bytes.size() - 1 - i];
    return v;
}
} // namespace taldo::core
