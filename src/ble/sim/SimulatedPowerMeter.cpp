/*
 * Presents a cycling power meter on the simulated peripheral: the constructor declares one
 * notifying characteristic, and each reading goes straight to its open streams without being
 * stored for reads.
 */
#include "ble/sim/SimulatedPowerMeter.h"

#include "ble/sim/PayloadWriter.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

SimulatedPowerMeter::SimulatedPowerMeter(runtime::Clock &clock, std::string name,
                                         std::optional<std::string> manufacturer,
                                         std::optional<std::string> model)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name), std::move(manufacturer),
                          std::move(model))
{
    setValue(std::nullopt, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
             Push::notify);
}

void SimulatedPowerMeter::emitReading(std::int64_t power, std::uint16_t crankRevs,
                                      std::uint16_t crankTime1024)
{
    // The flag bytes 0x20 0x00 announce crank data, so revolutions and time must follow the power
    // in this order. A power of 40000 goes out as 32767.
    emitRaw(BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
            PayloadWriter().u8(0x20).u8(0x00).s16(power).low16(crankRevs).low16(crankTime1024).bytes);
}

} // namespace taldo::ble
