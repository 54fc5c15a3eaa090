#pragma once

#include "ble/BluezIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taldo::ble {

// The devices bluetoothd knows, read from its object manager on the system
// bus. Qt's Bluetooth module names devices by address only; their address
// type and whether BlueZ knows them at all come from here.
struct BluezObjects {
    BluezObjects() = delete;

    struct Device {
        BluezIdentity identity;
        // BlueZ's "Name": what the device calls itself, when it said.
        std::optional<std::string> name;
    };

    // One blocking call, bounded to a second; empty when BlueZ does not answer.
    static std::vector<Device> devices();
    struct Adapter {
        std::string path;
        std::uint64_t address = 0;
        // Off also while rfkill blocks it.
        bool powered = false;

        friend bool operator==(const Adapter &, const Adapter &) = default;
    };

    // The adapters bluetoothd offers, in path order (hci0 before hci1), with
    // their power; one blocking call as above.
    static std::vector<Adapter> adapters();
};

} // namespace taldo::ble
