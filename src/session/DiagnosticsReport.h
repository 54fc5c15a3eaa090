#pragma once

#include "ble/BleTrace.h"
#include "ble/Capabilities.h"
#include "ble/RadioAdapter.h"
#include "core/blecodec/FixedGear.h"
#include "core/blecodec/UndeclaredCadence.h"
#include "core/support/Instant.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::session {

// The plain-text Bluetooth diagnostics report: a header line, the adapters
// when there is more than one (the one in use first), one block per device with its identity, capabilities, cadence route, learnt field, fixed
// gear and recent packets, then one block per group of packets that belongs
// to no listed device. Pure.
struct DiagnosticsReport {
    DiagnosticsReport() = delete;

    struct Device {
        // The slot's role label (DevicePanel::label); packets attach by it.
        std::string role;
        std::string name;
        std::optional<std::string> manufacturer{};
        std::optional<std::string> model{};
        // Normally capabilitiesText() of the device's capabilities.
        std::string capabilities;
        std::optional<std::string> cadenceRoute{};
        std::optional<core::blecodec::HiddenField> learntField{};
        std::optional<core::blecodec::FixedGear> gear{};

        friend bool operator==(const Device &, const Device &) = default;
    };

    // Dates are written in the time zone named by its IANA id
    // ("Europe/Madrid"); an unknown id writes UTC.
    static std::string text(const std::string &app, const std::string &os, core::Instant at,
                            const std::vector<Device> &devices, const std::vector<ble::BleTrace> &trace,
                            const std::string &timeZone, const std::vector<ble::RadioAdapter> &adapters = {});
    // The flags a device has, in words; "ninguna" without any, "—" when unknown.
    static std::string capabilitiesText(const std::optional<ble::Capabilities> &capabilities);
};

} // namespace taldo::session
