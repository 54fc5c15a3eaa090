#pragma once

#include "ble/Capabilities.h"
#include "ble/DeviceStatus.h"
#include "ble/Transport.h"

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::app {

// What the devices screen knows of one sensor slot. No status means the slot
// has no device; the other fields may still be known.
struct RoleState {
    std::optional<ble::DeviceStatus> status;
    std::optional<std::string> detail;
    std::optional<std::string> name;
    std::optional<ble::Capabilities> capabilities;
    std::optional<std::int64_t> rssi;
    std::optional<std::int64_t> battery;
    std::optional<ble::Transport> transport;

    friend bool operator==(const RoleState &, const RoleState &) = default;
};

} // namespace taldo::app
