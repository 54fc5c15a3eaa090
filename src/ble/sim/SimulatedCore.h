#pragma once

#include "ble/sim/SimulatedPeripheral.h"

#include <optional>
#include <string>

namespace taldo::ble {

// A CORE body-temperature sensor: its vendor service's body-temperature
// packet, notifying.
class SimulatedCore final : public SimulatedPeripheral
{
public:
    SimulatedCore(runtime::Clock &clock, std::string name);

    // Core temperature (0x7FFF when absent), then skin temperature and
    // heat-strain index when given. Numbers that are not finite are refused
    // with std::invalid_argument.
    void emitReading(std::optional<double> coreC, std::optional<double> skinC, std::optional<double> hsi);
};

} // namespace taldo::ble
