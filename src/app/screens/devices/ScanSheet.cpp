/*
 * Prepares the scan sheet's heading, its ordered results and their signal texts.
 */
#include "app/screens/devices/ScanSheet.h"

#include "session/DevicePanel.h"

#include <algorithm>

namespace taldo::app {

std::string ScanSheet::heading(ble::SensorSlot slot) { return "Buscar · " + session::DevicePanel::label(slot); }

std::vector<ble::DiscoveredPeripheral> ScanSheet::results(std::vector<ble::DiscoveredPeripheral> found)
{
    // Strongest first, so -55 comes before -80; the stable sort keeps equal signals in the order
    // they were found.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.rssi > b.rssi; });
    return found;
}

std::string ScanSheet::rssiText(std::int64_t rssi) { return std::to_string(rssi) + " dBm"; }

} // namespace taldo::app
