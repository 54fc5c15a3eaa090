/*
 * Renders payload bytes as spaced hexadecimal text.
 */
#include "ble/BleTrace.h"

#include <algorithm>

namespace taldo::ble {

std::string BleTrace::hexText(std::span<const std::uint8_t> data, std::optional<std::size_t> limit)
{
    static constexpr char digits[] = "0123456789abcdef";
    // A limit beyond the payload shrinks to its size, so the loop stays within the data; limit 24
    // on 10 bytes gives 10.
    const auto n = std::min(data.size(), limit.value_or(data.size()));
    std::string out;
    out.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            out += ' ';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0f];
    }
    return out;
}

} // namespace taldo::ble
