/*
 * Poses as a cadence sensor by registering a notifying CSC measurement without a value, then
 * pushing the caller's crank counters as packets.
 */
#include "ble/sim/SimulatedCadenceSensor.h"

#include "ble/sim/PayloadWriter.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

SimulatedCadenceSensor::SimulatedCadenceSensor(runtime::Clock &clock, std::string name)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name), "TALDO", "Simulated Cadence")
{
    setValue(std::nullopt, BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement(),
             Push::notify);
}

void SimulatedCadenceSensor::emitReading(std::uint16_t crankRevs, std::uint16_t crankTime1024)
{
    // Flag 0x02 announces crank data. Revolution 1 at time 1024 gives the bytes 02 01 00 00 04.
    emitRaw(BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement(),
            PayloadWriter().u8(0x02).low16(crankRevs).low16(crankTime1024).bytes);
}

} // namespace taldo::ble
