#pragma once

#include "ble/Capabilities.h"
#include "ble/SensorSlot.h"
#include "ble/Transport.h"
#include "core/support/Instant.h"
#include "core/support/Record.h"
#include "core/support/Uuid.h"

#include <optional>
#include <string>

namespace taldo::ble {

// A device the athlete keeps between runs: which peripheral fills which slot,
// and what was learned about it.
struct RememberedDevice {
    core::Uuid id;
    std::string name;
    SensorSlot slot;
    core::Instant lastSeen;
    std::optional<Capabilities> capabilities;
    Transport transport = Transport::gatt;
    std::optional<std::string> advertisedName;

    friend bool operator==(const RememberedDevice &, const RememberedDevice &) = default;
};

} // namespace taldo::ble

namespace taldo::core::json {

// Entries written before slots had their own key carry a "role" instead;
// "role" is read only when "slot" is absent, and never written.
template <>
struct Coder<ble::RememberedDevice> {
    static constexpr std::string_view kind = "object";
    ble::RememberedDevice decode(const Json &j) const;
    Json encode(const ble::RememberedDevice &device) const;
};

} // namespace taldo::core::json
