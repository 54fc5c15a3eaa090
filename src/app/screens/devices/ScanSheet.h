#pragma once

#include "ble/DiscoveredPeripheral.h"
#include "ble/SensorSlot.h"

#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The sheet in which the athlete picks the device for one slot: its texts
// and the order of what the scan found.
struct ScanSheet {
    ScanSheet() = delete;

    static constexpr std::string_view searching = "Buscando… Enciende el dispositivo y mantenlo cerca.";
    static constexpr std::string_view cancelTitle = "Cancelar";
    static constexpr std::string_view pickTitle = "Elegir";

    // "Buscar · Potenciómetro 2".
    static std::string heading(ble::SensorSlot slot);
    // Strongest signal first; equal signals in the order first found.
    static std::vector<ble::DiscoveredPeripheral> results(std::vector<ble::DiscoveredPeripheral> found);
    // "-67 dBm".
    static std::string rssiText(std::int64_t rssi);
};

} // namespace taldo::app
