#pragma once

#include "ble/sim/SimulatedPeripheral.h"

#include <cstdint>
#include <string>

namespace taldo::ble {

// A speed-and-cadence sensor that reports crank data only, notifying. The
// caller keeps the crank counters.
class SimulatedCadenceSensor final : public SimulatedPeripheral
{
public:
    SimulatedCadenceSensor(runtime::Clock &clock, std::string name);

    void emitReading(std::uint16_t crankRevs, std::uint16_t crankTime1024);
};

} // namespace taldo::ble
