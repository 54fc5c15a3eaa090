#pragma once

#include <string>

namespace taldo::ble {

// One Bluetooth adapter the platform offers, as the diagnostics name it.
struct RadioAdapter {
    // The platform's name for it (BlueZ's object path, "/org/bluez/hci1").
    std::string path;
    // "01:02:03:04:05:06".
    std::string address;
    bool powered = false;
    // The one the central scans and connects through.
    bool inUse = false;

    friend bool operator==(const RadioAdapter &, const RadioAdapter &) = default;
};

} // namespace taldo::ble
