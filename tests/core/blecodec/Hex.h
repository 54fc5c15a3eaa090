/*
 * Turns readable hex text into the byte vectors that the decoder tests use as payloads, and throws
 * on malformed text so that a typing error cannot pass as a short payload.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace taldo::core::blecodec::test {

// "44 00 10 27" -> {0x44, 0x00, 0x10, 0x27}; spaces are optional.
inline std::vector<std::uint8_t> hex(std::string_view text)
{
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw std::invalid_argument("not a hex digit");
    };
    std::vector<std::uint8_t> out;
    // The pending high digit, or -1 when a new byte is due. Spaces do not reset it, so "4 4" also
    // gives 0x44.
    int high = -1;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (high < 0) {
            high = nibble(c);
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + nibble(c)));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

} // namespace taldo::core::blecodec::test
