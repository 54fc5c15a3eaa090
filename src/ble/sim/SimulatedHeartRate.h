#pragma once

#include "ble/sim/SimulatedPeripheral.h"

#include <cstdint>
#include <string>

namespace taldo::ble {

// A heart-rate strap: Heart Rate Measurement, notifying.
class SimulatedHeartRate final : public SimulatedPeripheral
{
public:
    SimulatedHeartRate(runtime::Clock &clock, std::string name);

    // The 8-bit form below 256 bpm (negative sent as 0), the 16-bit form above.
    void emitReading(std::int64_t bpm);
};

} // namespace taldo::ble
