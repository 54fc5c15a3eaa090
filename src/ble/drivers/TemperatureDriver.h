#pragma once

#include "ble/drivers/SensorDriver.h"

namespace taldo::ble {

// Body and room temperatures. A `core_temp` slot follows the CORE sensor's
// own service, else a Health Thermometer; a `room_temp` slot follows
// Environmental Sensing (notified, or read every `roomPoll` when it refuses
// notifications), else a Health Thermometer. Home: the devices thread.
class TemperatureDriver final : public SensorDriver {
public:
    TemperatureDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock, runtime::Duration roomPoll);

protected:
    QCoro::Task<Capabilities> setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop) override;

private:
    QCoro::Task<void> subscribeCore(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &services,
                                    std::stop_token stop);
    QCoro::Task<void> subscribeRoom(const std::shared_ptr<PeripheralLink> &link,
                                    const std::set<core::blecodec::BLEUUID> &services, std::stop_token stop);
    // Whether the device has a Health Thermometer measurement to follow, now followed.
    QCoro::Task<bool> subscribeThermometer(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &services,
                                           SensorField field, std::stop_token stop);
    void startPolling(std::shared_ptr<PeripheralLink> link);

    const runtime::Duration m_roomPoll;
};

} // namespace taldo::ble
