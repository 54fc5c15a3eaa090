#pragma once

// A value stored as the UTF-8 bytes of its JSON under a text key (cache and
// setting rows): compact, sorted keys, "/" as it is; a text, number or truth
// value as a bare fragment. The stored bytes carry no type: the reader's
// type alone decides how they are read.

#include "core/support/Record.h"
#include "store/Columns.h"

#include <string_view>

namespace taldo::store::keyed {

// Throws core::json::EncodeError for a value that cannot be written.
template <class T>
sql::Bytes encode(const T &value)
{
    const std::string text = core::json::encodeText(value);
    return sql::Bytes(text.begin(), text.end());
}

// Throws core::json::DecodeError when the bytes are not JSON of T.
template <class T>
T decode(const sql::Bytes &bytes)
{
    return core::json::decodeText<T>(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

} // namespace taldo::store::keyed
