/*
 * Turns messages into FIT records appended to `records`. `message` reduces its input to a shape
 * and, if the previous message had the same one, writes only a data record. Otherwise the layout
 * key selects a local number, and a definition goes first when that number currently holds another
 * layout. Definition and data take their counts and sizes from the same `fieldCount` and
 * `fieldSize`, which keeps them in step. `bytes` then puts the header in front and the CRC behind.
 */
#include "core/fit/FitWriter.h"

#include "core/fit/FitCRC.h"
#include "core/support/Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace taldo::core {

namespace {

// A definition stores each list's length in one byte.
constexpr std::size_t maxEntries = 255;

std::size_t fieldCount(std::size_t n) { return std::min(n, maxEntries); }

// A fixed size of 300 becomes 255, and -1 becomes 0.
int clampSize(std::int64_t size) { return static_cast<int>(std::clamp<std::int64_t>(size, 0, 255)); }

void appendNumber(std::string &key, std::int64_t value)
{
    // The longest int64, sign included, takes 20 characters, so `to_chars` cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    key.append(buffer, result.ptr);
}

void putLittle(std::vector<std::uint8_t> &out, std::uint64_t value, int size)
{
    // Low byte first: 2132 (0x0854) in two bytes is 54 08.
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t invalidUnsigned(FitBaseType type)
{
    switch (type) {
    case FitBaseType::uint16: return 0xFFFF;
    case FitBaseType::uint32: return 0xFFFFFFFF;
    case FitBaseType::uint32z: return 0;
    default: return 0xFF;
    }
}

std::uint64_t upperUnsigned(FitBaseType type)
{
    // Where the invalid value is all ones, the largest valid one is just below it: 65534 for
    // uint16. For uint32z it is 0, and subtracting 1 would wrap around to 64 bits of ones.
    return type == FitBaseType::uint32z ? 0xFFFFFFFFu : invalidUnsigned(type) - 1;
}

void putNumber(std::vector<std::uint8_t> &out, FitBaseType type, std::optional<double> number)
{
    // NaN would pass through the clamps below, and casting it to an integer is undefined.
    const bool valid = number && std::isfinite(*number);
    switch (type) {
    case FitBaseType::sint8: {
        if (!valid) {
            out.push_back(0x7F);
            return;
        }
        // 127 is the invalid marker, so values stop at 126. Halves go up: 2.5 gives 3, -2.5 gives
        // -2.
        const double v = std::clamp(std::floor(*number + 0.5), -127.0, 126.0);
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(v)));
        return;
    }
    case FitBaseType::float32: {
        const std::uint32_t bits = valid ? std::bit_cast<std::uint32_t>(static_cast<float>(*number)) : 0xFFFFFFFFu;
        putLittle(out, bits, 4);
        return;
    }
    default: {
        const int size = fitbase::numericSize(type);
        if (!valid) {
            putLittle(out, invalidUnsigned(type), size);
            return;
        }
        // For uint16, 70000 is written as 65534 and -3 as 0.
        const double v = std::clamp(std::floor(*number + 0.5), 0.0, static_cast<double>(upperUnsigned(type)));
        putLittle(out, static_cast<std::uint64_t>(v), size);
        return;
    }
    }
}

// Must append exactly `size` bytes, since a reader finds the next field by the sizes in the
// definition.
void putField(std::vector<std::uint8_t> &out, const FitField &field, int size)
{
    switch (field.type) {
    case FitBaseType::string: {
        // Cut at a character boundary so that no written string holds a
        // broken UTF-8 sequence.
        const std::string_view text = field.text ? std::string_view(*field.text) : std::string_view();
        // One byte is held back for the terminating zero; at size 1 only that zero is written.
        const std::string_view kept = size > 1 ? text::prefixBytes(text, static_cast<std::size_t>(size - 1)) : "";
        out.insert(out.end(), kept.begin(), kept.end());
        // These zeros both terminate and pad: "abc" at size 6 gets three.
        out.insert(out.end(), static_cast<std::size_t>(size) - kept.size(), 0);
        return;
    }
    case FitBaseType::byte: {
        const std::size_t given = field.raw ? std::min(field.raw->size(), static_cast<std::size_t>(size)) : 0;
        // `given` is also 0 when `raw` is absent, which must not be dereferenced.
        if (given)
            out.insert(out.end(), field.raw->begin(), field.raw->begin() + static_cast<std::ptrdiff_t>(given));
        out.insert(out.end(), static_cast<std::size_t>(size) - given, 0xFF);
        return;
    }
    default:
        putNumber(out, field.type, field.number);
        return;
    }
}

} // namespace

int FitWriter::fieldSize(const FitField &field)
{
    switch (field.type) {
    case FitBaseType::string:
        if (field.fixedSize)
            return clampSize(*field.fixedSize);
        // Text of 300 bytes gives 255: at most 254 bytes of text and the zero.
        return static_cast<int>(std::min<std::size_t>((field.text ? field.text->size() : 0) + 1, 255));
    case FitBaseType::byte:
        if (field.fixedSize)
            return clampSize(*field.fixedSize);
        return field.raw ? static_cast<int>(std::min<std::size_t>(field.raw->size(), 255)) : 1;
    default:
        return fitbase::numericSize(field.type);
    }
}

std::string FitWriter::layoutKey(std::int64_t global, const std::vector<FitField> &fields,
                                 const std::vector<FitDevField> &dev)
{
    std::string key;
    key.reserve(16 + 14 * fields.size() + 8 * dev.size());
    appendNumber(key, global);
    key += '|';
    for (std::size_t i = 0; i < fieldCount(fields.size()); ++i) {
        if (i)
            key += ',';
        appendNumber(key, fields[i].num);
        key += ':';
        key += fitbase::layoutName(fields[i].type);
        key += ':';
        // The size is part of the layout, so strings without a fixed size but of different lengths
        // need separate definitions.
        appendNumber(key, fieldSize(fields[i]));
    }
    key += '|';
    for (std::size_t i = 0; i < fieldCount(dev.size()); ++i) {
        if (i)
            key += ',';
        appendNumber(key, dev[i].index);
        key += '.';
        appendNumber(key, dev[i].num);
        key += ':';
        appendNumber(key, fitbase::numericSize(dev[i].type));
    }
    return key;
}

void FitWriter::message(std::int64_t global, const std::vector<FitField> &fields, const std::vector<FitDevField> &dev)
{
    const std::size_t n = fieldCount(fields.size());
    const std::size_t d = fieldCount(dev.size());

    m_shape.clear();
    m_shape.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(global)));
    m_shape.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(global) >> 32));
    // Packs number, type byte and size from the low byte up: number 7, type byte 0x84 and size 2
    // give 0x028407.
    for (std::size_t i = 0; i < n; ++i)
        m_shape.push_back(fields[i].num | std::uint32_t{fitbase::typeByte(fields[i].type)} << 8 |
                          static_cast<std::uint32_t>(fieldSize(fields[i])) << 16);
    // Separates the two lists; entries packed from single bytes, even with the developer flag in
    // bit 24, stay below it.
    m_shape.push_back(0xFFFFFFFF);
    for (std::size_t i = 0; i < d; ++i)
        m_shape.push_back(dev[i].index | std::uint32_t{dev[i].num} << 8 |
                          static_cast<std::uint32_t>(fitbase::numericSize(dev[i].type)) << 16 | 1u << 24);
    if (m_lastLocal >= 0 && m_shape == m_lastShape) {
        writeData(m_lastLocal, fields, n, dev, d);
        return;
    }

    std::string key = layoutKey(global, fields, dev);

    std::int64_t local = 0;
    bool define = true;
    if (const auto known = localByLayout.find(key); known != localByLayout.end()) {
        local = known->second;
        const auto current = layoutByLocal.find(local);
        // A known key may have lost its number to a later layout, and then has to be defined
        // again.
        define = current == layoutByLocal.end() || current->second != key;
    } else {
        // Numbers are dealt in rotation: the 17th new layout takes 0 again, displacing the first.
        local = layoutCount % 16;
        ++layoutCount;
    }

    if (define) {
        // 0x40 marks a definition, 0x20 announces developer fields, and the low four bits hold the
        // local number.
        records.push_back(static_cast<std::uint8_t>(0x40 + local + (d > 0 ? 0x20 : 0)));
        records.push_back(0);
        // Architecture 0 means little-endian, matching `putLittle`.
        records.push_back(0);
        putLittle(records, static_cast<std::uint64_t>(global) & 0xFFFF, 2);
        records.push_back(static_cast<std::uint8_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            records.push_back(fields[i].num);
            records.push_back(static_cast<std::uint8_t>(fieldSize(fields[i])));
            records.push_back(fitbase::typeByte(fields[i].type));
        }
        if (d > 0) {
            records.push_back(static_cast<std::uint8_t>(d));
            for (std::size_t i = 0; i < d; ++i) {
                records.push_back(dev[i].num);
                records.push_back(static_cast<std::uint8_t>(fitbase::numericSize(dev[i].type)));
                records.push_back(dev[i].index);
            }
        }
        // The key is copied here before the next line moves it away. A displaced key keeps its
        // entry in `localByLayout`, hence the check on `define`.
        layoutByLocal[local] = key;
        localByLayout[std::move(key)] = local;
    }

    m_lastShape = m_shape;
    m_lastLocal = local;
    writeData(local, fields, n, dev, d);
}

// Requires that the definition in force for `local` describes these fields, in this order.
void FitWriter::writeData(std::int64_t local, const std::vector<FitField> &fields, std::size_t n,
                          const std::vector<FitDevField> &dev, std::size_t d)
{
    records.push_back(static_cast<std::uint8_t>(local));
    for (std::size_t i = 0; i < n; ++i)
        putField(records, fields[i], fieldSize(fields[i]));
    for (std::size_t i = 0; i < d; ++i)
        putNumber(records, dev[i].type, dev[i].value);
}

namespace {

std::vector<std::uint8_t> fileHeader(bool protocol2, std::size_t dataSize)
{
    std::vector<std::uint8_t> header;
    header.push_back(14);
    header.push_back(protocol2 ? 0x20 : 0x10);
    putLittle(header, 2132, 2);
    putLittle(header, dataSize, 4);
    header.insert(header.end(), {'.', 'F', 'I', 'T'});
    // Covers the 12 bytes so far, as the argument is computed before anything is appended.
    putLittle(header, FitCRC::crc(header), 2);
    return header;
}

} // namespace

std::vector<std::uint8_t> FitWriter::bytes(bool protocol2) const &
{
    std::vector<std::uint8_t> out = fileHeader(protocol2, records.size());
    // Room for the 14-byte header and the 2-byte CRC.
    out.reserve(records.size() + 16);
    out.insert(out.end(), records.begin(), records.end());
    putLittle(out, FitCRC::crc(out), 2);
    return out;
}

std::vector<std::uint8_t> FitWriter::bytes(bool protocol2) &&
{
    std::vector<std::uint8_t> out = std::move(records);
    // Built before the insertion, while `out.size()` still counts the records alone.
    const std::vector<std::uint8_t> header = fileHeader(protocol2, out.size());
    out.reserve(out.size() + 16);
    out.insert(out.begin(), header.begin(), header.end());
    putLittle(out, FitCRC::crc(out), 2);
    *this = FitWriter{};
    // The writer has been reset by now, so its maps name no definitions from the records just
    // handed over.
    return out;
}

} // namespace taldo::core
