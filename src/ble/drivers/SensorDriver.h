#pragma once

#include "ble/Capabilities.h"
#include "ble/EventSink.h"
#include "ble/PeripheralLink.h"
#include "ble/SensorSlot.h"
#include "ble/drivers/DriverFrame.h"
#include "ble/drivers/DriverTasks.h"
#include "runtime/Clock.h"

#include <QObject>

#include <memory>
#include <set>
#include <stop_token>
#include <string_view>

namespace taldo::ble {

// One connected device's driver: subscribes to its characteristics, decodes
// what they notify and publishes device events through the sink.
//
// Home: the devices thread. The device manager builds one per assigned slot,
// attaches it after every connection and detaches it when the slot goes; a
// driver never reconnects by itself. Its loops run as tasks of their own on
// the same thread, publish without going through the driver and hold it only
// weakly. Destroying a driver stops its tasks.
class SensorDriver : public QObject {
public:
    ~SensorDriver() override = default;

    // Sets the driver up on the connected link and returns what the device
    // can do. Stops first whatever an earlier attach left running; a failed
    // attach (link errors pass through unchanged) leaves no task running.
    QCoro::Task<Capabilities> attach(std::shared_ptr<PeripheralLink> link, std::stop_token stop);
    // Stops everything attach started; the driver may be attached again.
    // Neither disconnects the link nor publishes anything.
    virtual void detach();

    const SensorSlot &slot() const { return m_slot; }

protected:
    SensorDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock);

    // The driver's own part of attach, run once the earlier attachment is stopped.
    virtual QCoro::Task<Capabilities> setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop) = 0;

    // The last steps of a driver that follows one characteristic: opens its
    // notifications (a failure is thrown), runs `loop` on them, then starts
    // the battery watch.
    QCoro::Task<void> follow(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &services,
                             const core::blecodec::BLEUUID &service, const core::blecodec::BLEUUID &characteristic,
                             DriverTasks::Body loop, std::string_view name, std::stop_token stop);
    // Starts the battery watch and keeps its task.
    QCoro::Task<void> watchBattery(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &services,
                                   std::stop_token stop);
    // Capabilities with no flag set, carrying the device's strings.
    static Capabilities described(const DeviceInformation &info);

    const SensorSlot m_slot;
    const EventSink m_sink;
    runtime::Clock &m_clock;
    DriverTasks m_tasks;
};

} // namespace taldo::ble
