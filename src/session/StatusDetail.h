#pragma once

#include <string_view>

namespace taldo::session {

// The detail texts the device manager attaches to status events.
// FIXME: read them from the device manager once it exposes them.
struct StatusDetail {
    StatusDetail() = delete;
    // With `lost`, while the manager searches for the device by its name.
    static constexpr std::string_view searching = "buscando";
    // With `connected`, for a device adopted again by its name.
    static constexpr std::string_view readopted = "readoptado";
    // With `lost`, when Bluetooth cannot give the peripheral of an assignment.
    static constexpr std::string_view unknownPeripheral = "unknown peripheral";
};

} // namespace taldo::session
