#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace taldo::core {

// The number of top-level items of a workout's JSON, found without decoding
// it: the elements of the document's array, or of the array under the key
// "structure" of the document's object (the last such key, the one a decoder
// keeps). One pass that follows strings and brackets and keeps nothing, so
// that an oversized file is refused before it is decoded; a count is no
// promise that the document decodes. Nothing when the text cannot hold a
// workout in any form the import reads: a string or bracket does not close,
// something follows the document, or it has no such array. A NUL byte ends
// the text, as it does for the decoder.
std::optional<std::int64_t> jsonItemCount(std::string_view text);

} // namespace taldo::core
