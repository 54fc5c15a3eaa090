/*
 * Turns the Heart Rate Measurement packets of a strap into hr_bpm events. Set-up first requires
 * the service and characteristic, then reads the device strings, and last hands a loop to follow,
 * which subscribes, runs the loop as a task and adds the battery watch.
 */
#include "ble/drivers/HeartRateDriver.h"

#include "core/blecodec/HeartRate.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::HeartRate;

HeartRateDriver::HeartRateDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock)
    : SensorDriver(slot, std::move(sink), clock)
{
}

QCoro::Task<Capabilities> HeartRateDriver::setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop)
{
    const auto &service = BLEService::heartRate();
    const auto &characteristic = BLECharacteristic::heartRateMeasurement();
    const auto services = co_await require(*link, service, characteristic, stop);
    const auto info = co_await readDeviceInformation(*link, services, stop);
    auto capabilities = described(info);
    capabilities.heartRate = true;
    // The loop holds copies of the slot and sink rather than the driver, so it touches no driver
    // member while it runs.
    auto loop = [slot = m_slot, sink = m_sink](runtime::Channel<Notification> stream, std::stop_token token) {
        return consume(std::move(stream), std::move(token), [slot, sink](const Notification &n) {
            const auto measurement = HeartRate::parse(n.data);
            // A packet that does not parse, or one that reports 0 bpm, publishes nothing.
            if (measurement && measurement->bpm > 0)
                sink.publish(DeviceEvent::telemetry(slot, SensorField::hr_bpm,
                                                    static_cast<double>(measurement->bpm), n.at));
        });
    };
    co_await follow(*link, services, service, characteristic, loop, "heart rate loop", stop);
    co_return capabilities;
}

} // namespace taldo::ble
