/*
 * Chooses where a sensor's crank counts come from and starts the loop that turns them into
 * cadence. setUp() discovers the services, reads the device information, and settles on a service
 * only when its measurement characteristic is present. That choice then decides the service, the
 * characteristic and the extractor given to the loop.
 */
#include "ble/drivers/CadenceDriver.h"

#include "ble/BLEError.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

CadenceDriver::CadenceDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock, runtime::Duration stoppedAfter)
    : SensorDriver(slot, std::move(sink), clock), m_stoppedAfter(stoppedAfter)
{
}

QCoro::Task<Capabilities> CadenceDriver::setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop)
{
    const auto &csc = BLEService::cyclingSpeedCadence();
    const auto &power = BLEService::cyclingPower();
    std::vector<core::blecodec::BLEUUID> wanted{csc, power, BLEService::deviceInformation(), BLEService::battery()};
    const auto services = co_await link->discoverServices(std::move(wanted), stop);
    const auto info = co_await readDeviceInformation(*link, services, stop);
    auto capabilities = described(info);
    capabilities.cadence = true;
    // A complete CSC service wins over Cycling Power.
    bool viaPower = false;
    // Becomes true only once a measurement characteristic is found, so a CSC service without one
    // still lets Cycling Power be tried.
    bool chosen = false;
    if (services.contains(csc))
        chosen = (co_await link->characteristics(csc, stop)).contains(BLECharacteristic::cscMeasurement());
    if (!chosen && services.contains(power)) {
        chosen = (co_await link->characteristics(power, stop)).contains(BLECharacteristic::cyclingPowerMeasurement());
        viaPower = chosen;
    }
    // The error names the CSC service even when Cycling Power was the last one tried.
    if (!chosen)
        throw BLEError::missingService(csc);
    capabilities.power = viaPower;
    const CrankExtractor crank = viaPower ? CrankExtractor(powerCrank) : CrankExtractor(cscCrank);
    // Captures copies and not the driver itself, so the running loop does not reach back into the
    // object.
    auto loop = [slot = m_slot, sink = m_sink, after = m_stoppedAfter, crank](runtime::Channel<Notification> stream,
                                                                             std::stop_token token) {
        return runCadenceLoop(std::move(stream), slot, sink, after, crank, std::move(token));
    };
    co_await follow(*link, services, viaPower ? power : csc,
                    viaPower ? BLECharacteristic::cyclingPowerMeasurement() : BLECharacteristic::cscMeasurement(),
                    loop, "cadence loop", stop);
    co_return capabilities;
}

} // namespace taldo::ble
