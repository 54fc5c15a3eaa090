#pragma once

#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>

namespace taldo::ble {

// BlueZ names a peripheral by its address, the rest of the system by a UUID.
// The UUID is version 8 and reversible: a fixed prefix, the address type and
// the six address bytes, so a stored identifier finds its device again.
struct BluezIdentity {
    enum class AddressType : std::uint8_t { publicAddress = 0, randomAddress = 1 };

    std::uint64_t address = 0; // 48 bits, most significant byte first as written
    AddressType type = AddressType::publicAddress;

    core::Uuid uuid() const;
    // Nothing for a UUID that was not made by uuid().
    static std::optional<BluezIdentity> fromUuid(const core::Uuid &id);

    friend bool operator==(const BluezIdentity &, const BluezIdentity &) = default;
};

} // namespace taldo::ble
