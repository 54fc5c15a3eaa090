#pragma once

// The little-endian cursor the payload codecs read with.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

namespace taldo::core::blecodec {

// Reads fields front to back from a copy of one payload. A read or skip that
// would pass the end throws Short and leaves the reader where it was.
class ByteReader {
public:
    struct Short : std::exception {
        const char *what() const noexcept override { return "payload too short"; }
    };

    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}

    std::size_t remaining() const { return m_bytes.size() - m_offset; }

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::int16_t s16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(take(2))); }
    std::uint32_t u24() { return take(3); }
    std::uint32_t u32() { return take(4); }

    void skip(std::int64_t count)
    {
        if (count < 0 || static_cast<std::uint64_t>(count) > remaining())
            throw Short{};
        m_offset += static_cast<std::size_t>(count);
    }

private:
    std::uint32_t take(std::size_t width)
    {
        if (width > remaining())
            throw Short{};
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint32_t>(m_bytes[m_offset + i]) << (8 * i);
        m_offset += width;
        return value;
    }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
};

} // namespace taldo::core::blecodec
