/*
 * Frames an event as JSON plus checksum, and undoes it. Both directions compute the CRC over the
 * JSON bytes alone, without the comma or line feed. Decoding checks the frame, then the checksum,
 * then the JSON, and answers with nothing at the first failure instead of throwing a decode error.
 */
#include "store/JournalLine.h"

#include "core/support/RecordCoding.h"
#include "store/Crc32.h"

#include "core/support/Text.h"

namespace taldo::store::JournalLine {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

} // namespace

std::string encode(const JournalEvent &event)
{
    std::string line = core::json::dump(encodeJournalEvent(event));
    const std::uint32_t crc = CRC32::checksum(bytesOf(line));
    static constexpr char digits[] = "0123456789abcdef";
    // Room for the comma, eight digits and the line feed.
    line.reserve(line.size() + 10);
    line += ',';
    // Takes four bits at a time from the top, keeping leading zeros: 0x1a2b becomes "00001a2b".
    for (int shift = 28; shift >= 0; shift -= 4)
        line += digits[(crc >> shift) & 0xFu];
    line += '\n';
    return line;
}

std::optional<JournalEvent> decode(std::span<const std::uint8_t> line)
{
    // Cheap checks first: damaged lines cost no JSON work.
    std::size_t comma = line.size();
    // Searches from the end because the JSON usually contains commas itself; only the last one
    // separates the checksum.
    for (std::size_t i = line.size(); i > 0; --i) {
        if (line[i - 1] == ',') {
            comma = i - 1;
            break;
        }
    }
    if (comma == line.size() || line.size() - comma - 1 != 8)
        return std::nullopt;
    std::uint32_t expected = 0;
    for (std::size_t i = comma + 1; i < line.size(); ++i) {
        const int v = core::text::hexDigitValue(static_cast<char>(line[i]));
        if (v < 0)
            return std::nullopt;
        // Each digit shifts the earlier ones up by four bits: "1", then "a", gives 0x1, then 0x1a.
        // Eight digits fill the 32 bits exactly.
        expected = (expected << 4) | static_cast<std::uint32_t>(v);
    }
    const auto json = line.first(comma);
    if (CRC32::checksum(json) != expected)
        return std::nullopt;
    core::json::Json parsed;
    try {
        parsed = core::json::parse(std::string_view(reinterpret_cast<const char *>(json.data()), json.size()));
    } catch (const core::json::DecodeError &) {
        return std::nullopt;
    }
    return decodeJournalEvent(parsed);
}

std::optional<JournalEvent> decode(std::string_view line)
{
    return decode(bytesOf(line));
}

} // namespace taldo::store::JournalLine
