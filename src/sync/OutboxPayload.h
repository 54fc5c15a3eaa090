#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {

// The JSON of an outbox item's payload: compact, absent optional fields
// left out, every "/" written "\/". Readers take any key order, either form
// of "/" and ignore keys they do not know.
namespace OutboxPayload {

using Bytes = std::vector<std::uint8_t>;

// Throws core::json::EncodeError for a value that cannot be written.
template <class T>
Bytes encode(const T &value)
{
    const std::string text = core::json::encodeText(value);
    Bytes out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        // "/" occurs only inside strings in JSON text, so every one may be escaped.
        if (c == '/')
            out.push_back('\\');
        out.push_back(static_cast<std::uint8_t>(c));
    }
    return out;
}

// Throws core::json::DecodeError when the bytes are not JSON of T.
template <class T>
T decode(std::span<const std::uint8_t> bytes)
{
    return core::json::decodeText<T>(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

} // namespace OutboxPayload
} // namespace taldo::sync
