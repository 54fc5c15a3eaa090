/*
 * Follows Cycling Power Measurement and leaves the decoding to the shared power loop. Set-up
 * requires the characteristic before it reads the device strings, then starts the loop and the
 * battery watch through follow.
 */
#include "ble/drivers/PowerDriver.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

PowerDriver::PowerDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock, runtime::Duration stoppedAfter)
    : SensorDriver(slot, std::move(sink), clock), m_stoppedAfter(stoppedAfter)
{
}

QCoro::Task<Capabilities> PowerDriver::setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop)
{
    const auto &service = BLEService::cyclingPower();
    const auto &characteristic = BLECharacteristic::cyclingPowerMeasurement();
    const auto services = co_await require(*link, service, characteristic, stop);
    const auto info = co_await readDeviceInformation(*link, services, stop);
    auto capabilities = described(info);
    capabilities.power = true;
    // The delay is copied into the closure, like the slot and sink, so the running loop need not
    // reach back into the driver.
    auto loop = [slot = m_slot, sink = m_sink, after = m_stoppedAfter](runtime::Channel<Notification> stream,
                                                                       std::stop_token token) {
        return runPowerLoop(std::move(stream), slot, sink, after, std::move(token));
    };
    co_await follow(*link, services, service, characteristic, loop, "power loop", stop);
    co_return capabilities;
}

} // namespace taldo::ble
