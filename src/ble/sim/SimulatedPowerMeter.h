#pragma once

#include "ble/sim/SimulatedPeripheral.h"

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::ble {

// A cycling power meter: Cycling Power Measurement with crank data,
// notifying. The caller keeps the crank counters.
class SimulatedPowerMeter final : public SimulatedPeripheral
{
public:
    SimulatedPowerMeter(runtime::Clock &clock, std::string name,
                        std::optional<std::string> manufacturer = std::nullopt,
                        std::optional<std::string> model = std::nullopt);

    // Power is clamped to the signed 16-bit range.
    void emitReading(std::int64_t power, std::uint16_t crankRevs, std::uint16_t crankTime1024);
};

} // namespace taldo::ble
