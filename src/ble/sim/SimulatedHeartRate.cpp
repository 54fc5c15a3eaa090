/*
 * Declares one notifying characteristic with no stored value, then sends each reading through the
 * base class's emitRaw in the shortest form that fits.
 */
#include "ble/sim/SimulatedHeartRate.h"

#include "ble/sim/PayloadWriter.h"

#include <algorithm>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

SimulatedHeartRate::SimulatedHeartRate(runtime::Clock &clock, std::string name)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name), "TALDO", "Simulated HR")
{
    setValue(std::nullopt, BLEService::heartRate(), BLECharacteristic::heartRateMeasurement(), Push::notify);
}

void SimulatedHeartRate::emitReading(std::int64_t bpm)
{
    PayloadWriter packet;
    // A single byte holds at most 255, so 255 goes out as 00 FF while 256 switches to flag 01 and
    // the wider field.
    if (bpm < 256)
        packet.u8(0x00).u8(static_cast<std::uint8_t>(std::max<std::int64_t>(bpm, 0)));
    else
        packet.u8(0x01).low16(bpm);
    emitRaw(BLEService::heartRate(), BLECharacteristic::heartRateMeasurement(), std::move(packet.bytes));
}

} // namespace taldo::ble
