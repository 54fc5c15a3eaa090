#pragma once

#include "api/HTTP.h"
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

// The request bodies' own encoder. Throws core::json::EncodeError for a
// value that cannot be written.
template <class T>
Bytes encode(const T &value)
{
    return api::HTTP::encoder().encode(value);
}

// Throws core::json::DecodeError when the bytes are not JSON of T.
template <class T>
T decode(std::span<const std::uint8_t> bytes)
{
    return core::json::decodeText<T>(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

} // namespace OutboxPayload
} // namespace taldo::sync
