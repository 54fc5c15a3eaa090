#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::core::utf8 {

// The code point starting at byte `at` of `s` and its length in bytes;
// nothing, with length 1, for a byte that does not start a well-formed
// sequence (overlong forms and surrogates included).
inline std::pair<std::optional<char32_t>, std::size_t> decodeAt(std::string_view s, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(s[at]);
    const std::size_t length = lead < 0x80          ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > s.size())
        return {std::nullopt, 1};
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[at + i]);
        if ((next & 0xC0) != 0x80)
            return {std::nullopt, 1};
        c = (c << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {std::nullopt, 1};
    return {c, length};
}

} // namespace taldo::core::utf8
