#pragma once

#include "ble/DeviceManager.h"

#include <string_view>

namespace taldo::session {

// The detail texts the device manager attaches to status events.
struct StatusDetail {
    StatusDetail() = delete;
    // With `lost`, while the manager searches for the device by its name.
    static constexpr std::string_view searching = ble::DeviceManager::searchingDetail;
    // With `connected`, for a device adopted again by its name.
    static constexpr std::string_view readopted = ble::DeviceManager::readoptedDetail;
    // With `lost`, when Bluetooth cannot give the peripheral of an assignment.
    static constexpr std::string_view unknownPeripheral = ble::DeviceManager::unknownPeripheralDetail;
};

} // namespace taldo::session
