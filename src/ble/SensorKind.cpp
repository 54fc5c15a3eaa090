/*
 * Maps each kind of device to the Bluetooth services a scan should look for. Some services appear
 * under several kinds, cycling power under three, so a matching service alone does not settle the
 * kind.
 */
#include "ble/SensorKind.h"

namespace taldo::ble {

using core::blecodec::BLEService;

std::vector<core::blecodec::BLEUUID> scanServices(SensorKind kind)
{
    switch (kind) {
    case SensorKind::trainer:
        return {BLEService::ftms(), BLEService::cyclingPower()};
    case SensorKind::heart_rate:
        return {BLEService::heartRate()};
    case SensorKind::power:
        return {BLEService::cyclingPower()};
    case SensorKind::cadence:
        return {BLEService::cyclingSpeedCadence(), BLEService::cyclingPower()};
    case SensorKind::core_temp:
        return {BLEService::coreTemperature(), BLEService::healthThermometer()};
    case SensorKind::room_temp:
        return {BLEService::environmentalSensing(), BLEService::healthThermometer()};
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace taldo::ble
