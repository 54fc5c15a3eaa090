#pragma once

// One journal line: the compact JSON of an event (sorted keys, "/" as it
// is), a comma, the CRC-32 of the JSON in eight lower-case hexadecimal
// digits, and a line feed.

#include "store/JournalEvent.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace taldo::store::JournalLine {

// The bytes of one complete line, ending in "\n". Throws
// core::json::EncodeError for a non-finite number.
std::string encode(const JournalEvent &event);

// The event of one line given without its "\n", or nothing for a damaged
// line (no comma, not exactly eight hex digits after the last one, a CRC
// that does not match, or JSON that is not exactly one event).
std::optional<JournalEvent> decode(std::span<const std::uint8_t> line);
std::optional<JournalEvent> decode(std::string_view line);

} // namespace taldo::store::JournalLine
