/*
 * Packs a Bluetooth address and its type into a UUID and unpacks them again. Both directions share
 * one byte layout, so changing it orphans identifiers already stored.
 */
#include "ble/BluezIdentity.h"

#include <algorithm>
#include <array>

namespace taldo::ble {

namespace {

// "taldob", then the version and variant nibbles of a version 8 UUID.
constexpr std::array<std::uint8_t, 6> kPrefix{0x74, 0x61, 0x6c, 0x64, 0x6f, 0x62};
constexpr std::uint8_t kVersion = 0x80;
constexpr std::uint8_t kVariant = 0x80;

} // namespace

core::Uuid BluezIdentity::uuid() const
{
    core::Uuid out;
    std::copy(kPrefix.begin(), kPrefix.end(), out.bytes.begin());
    out.bytes[6] = kVersion;
    out.bytes[7] = static_cast<std::uint8_t>(type);
    out.bytes[8] = kVariant;
    out.bytes[9] = 0;
    // Most significant byte first: the shift is 40 for i = 0 and 0 for i = 5.
    for (int i = 0; i < 6; ++i)
        out.bytes[10 + i] = static_cast<std::uint8_t>(address >> (8 * (5 - i)));
    return out;
}

std::optional<BluezIdentity> BluezIdentity::fromUuid(const core::Uuid &id)
{
    // The type byte is bounded before the cast below, so only declared enumerators come out.
    if (!std::equal(kPrefix.begin(), kPrefix.end(), id.bytes.begin()) || id.bytes[6] != kVersion ||
        id.bytes[7] > 1 || id.bytes[8] != kVariant || id.bytes[9] != 0)
        return std::nullopt;
    BluezIdentity out;
    out.type = static_cast<AddressType>(id.bytes[7]);
    for (int i = 0; i < 6; ++i)
        out.address = (out.address << 8) | id.bytes[10 + i];
    return out;
}

} // namespace taldo::ble
