#pragma once

#include <cstdint>
#include <string_view>

namespace taldo::core {

// The FIT base types the writer can write. Multi-byte types carry the
// protocol's endian-ability bit (0x80) in their type byte.
enum class FitBaseType { enum_, uint8, sint8, uint16, uint32, uint32z, float32, string, byte };

namespace fitbase {

constexpr std::uint8_t typeByte(FitBaseType t)
{
    switch (t) {
    case FitBaseType::enum_: return 0x00;
    case FitBaseType::uint8: return 0x02;
    case FitBaseType::sint8: return 0x01;
    case FitBaseType::uint16: return 0x84;
    case FitBaseType::uint32: return 0x86;
    case FitBaseType::uint32z: return 0x8C;
    case FitBaseType::float32: return 0x88;
    case FitBaseType::string: return 0x07;
    case FitBaseType::byte: break;
    }
    return 0x0D;
}

// Size of the numeric types; string and byte fields size themselves (1 here).
constexpr int numericSize(FitBaseType t)
{
    switch (t) {
    case FitBaseType::uint16: return 2;
    case FitBaseType::uint32:
    case FitBaseType::uint32z:
    case FitBaseType::float32: return 4;
    default: return 1;
    }
}

constexpr std::string_view layoutName(FitBaseType t)
{
    switch (t) {
    case FitBaseType::enum_: return "enum";
    case FitBaseType::uint8: return "uint8";
    case FitBaseType::sint8: return "sint8";
    case FitBaseType::uint16: return "uint16";
    case FitBaseType::uint32: return "uint32";
    case FitBaseType::uint32z: return "uint32z";
    case FitBaseType::float32: return "float32";
    case FitBaseType::string: return "string";
    case FitBaseType::byte: break;
    }
    return "byte";
}

} // namespace fitbase
} // namespace taldo::core
