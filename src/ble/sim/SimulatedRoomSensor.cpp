/*
 * Simulates a room thermometer whose value can be read or, if allowed, subscribed to. A reading is
 * stored before it is notified, and the base class calls back into the hooks here to count reads
 * and refuse subscriptions.
 */
#include "ble/sim/SimulatedRoomSensor.h"

#include "ble/BLEError.h"
#include "ble/sim/PayloadWriter.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

SimulatedRoomSensor::SimulatedRoomSensor(runtime::Clock &clock, std::string name, bool notifies)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name), "TALDO", "Simulated Room"),
      m_notifies(notifies)
{
    setValue(std::nullopt, BLEService::environmentalSensing(), BLECharacteristic::temperature(),
             Push::notify);
}

void SimulatedRoomSensor::emitReading(double roomC)
{
    // Hundredths of a degree: 21.37 becomes 2137.
    auto value = PayloadWriter().s16(PayloadWriter::rounded(roomC * 100)).bytes;
    // No push is given, so the notify declared in the constructor stays. The value is copied here
    // because the next line moves it away.
    setValue(value, BLEService::environmentalSensing(), BLECharacteristic::temperature());
    emitRaw(BLEService::environmentalSensing(), BLECharacteristic::temperature(), std::move(value));
}

std::int64_t SimulatedRoomSensor::reads() const
{
    auto lock = hold();
    return m_reads;
}

void SimulatedRoomSensor::didRead(const BLEUUID &, const BLEUUID &characteristic)
{
    if (characteristic != BLECharacteristic::temperature())
        return;
    // Hooks run without the mutex held, so taking it here cannot deadlock.
    auto lock = hold();
    ++m_reads;
}

void SimulatedRoomSensor::checkNotify(const BLEUUID &, const BLEUUID &characteristic)
{
    if (!m_notifies && characteristic == BLECharacteristic::temperature())
        throw BLEError::missingCharacteristic(characteristic);
}

} // namespace taldo::ble
