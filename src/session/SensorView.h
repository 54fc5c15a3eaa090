#pragma once

#include "ble/CadenceRoute.h"
#include "ble/DeviceStatus.h"
#include "ble/SensorField.h"
#include "ble/SensorSlot.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace taldo::session {

// One sensor slot as the cockpit and the device panel show it.
struct SensorView {
    ble::SensorSlot slot;
    // Empty when unknown.
    std::string name;
    ble::DeviceStatus status = ble::DeviceStatus::connecting;
    // The detail text of the slot's last status event.
    std::optional<std::string> detail{};
    // Trainer only: it takes ERG, resistance or simulation commands.
    std::optional<bool> controllable{};
    std::optional<std::int64_t> rssi{};
    // Percent.
    std::optional<std::int64_t> battery{};
    std::optional<std::string> model{};
    // In a published snapshot, every field the slot ever sent: the value when
    // fresh and connected, else an entry without value.
    std::map<ble::SensorField, std::optional<double>> values{};
    // Trainer only.
    std::optional<ble::CadenceRoute> cadenceRoute{};

    // The model when known, else the name.
    const std::string &label() const { return model ? *model : name; }
    ble::SensorKind kind() const { return slot.kind; }

    friend bool operator==(const SensorView &, const SensorView &) = default;
};

} // namespace taldo::session
