#pragma once

// What the fuzz targets share: a check that reports and aborts (libFuzzer
// keeps the input as a crash; the replay fails), and a reader that takes
// small values off the front of an input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::taldo::fuzz::failed(#condition, __FILE__, __LINE__))

namespace taldo::fuzz {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] inline void failed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

// Values taken from the front of the input; zeros once it is used up.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_rest(data, size) {}

    bool empty() const { return m_rest.empty(); }
    std::size_t size() const { return m_rest.size(); }

    std::uint8_t u8()
    {
        if (m_rest.empty())
            return 0;
        const std::uint8_t v = m_rest.front();
        m_rest = m_rest.subspan(1);
        return v;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16() | (static_cast<std::uint32_t>(u16()) << 16)); }

    // The next `n` bytes, or fewer at the end.
    std::span<const std::uint8_t> take(std::size_t n)
    {
        const auto out = m_rest.first(std::min(n, m_rest.size()));
        m_rest = m_rest.subspan(out.size());
        return out;
    }
    std::span<const std::uint8_t> rest() { return take(m_rest.size()); }

private:
    std::span<const std::uint8_t> m_rest;
};

inline std::string_view text(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

} // namespace taldo::fuzz
