/*
 * Gives the concrete drivers their common life cycle: attach clears earlier tasks, runs the
 * subclass's setUp and clears again on failure. A setUp that uses follow gets the subscription,
 * the loop and the battery watch in that order, and the handles gather in m_tasks until detach
 * stops them.
 */
#include "ble/drivers/SensorDriver.h"

#include "runtime/Tasks.h"

namespace taldo::ble {

SensorDriver::SensorDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock)
    : m_slot(slot), m_sink(std::move(sink)), m_clock(clock)
{
}

QCoro::Task<Capabilities> SensorDriver::attach(std::shared_ptr<PeripheralLink> link, std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    detach();
    try {
        co_return co_await setUp(std::move(link), std::move(stop));
    } catch (...) {
        // A loop may already be running when a later step throws, for example on a cancellation
        // during the battery watch. The call is virtual, so a subclass drops its own state too.
        detach();
        throw;
    }
}

QCoro::Task<void> SensorDriver::follow(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &services,
                                       const core::blecodec::BLEUUID &service,
                                       const core::blecodec::BLEUUID &characteristic, DriverTasks::Body loop,
                                       std::string_view name, std::stop_token stop)
{
    // If this throws, no task has been started yet.
    auto stream = co_await link.notifications(service, characteristic, stop);
    m_tasks.run(std::move(stream), std::move(loop), name);
    co_await watchBattery(link, services, std::move(stop));
}

QCoro::Task<void> SensorDriver::watchBattery(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &services,
                                             std::stop_token stop)
{
    if (auto battery = co_await ble::watchBattery(link, services, m_slot, m_sink, std::move(stop)))
        m_tasks.add(std::move(*battery));
}

Capabilities SensorDriver::described(const DeviceInformation &info)
{
    Capabilities capabilities;
    capabilities.manufacturer = info.manufacturer;
    capabilities.model = info.model;
    return capabilities;
}

void SensorDriver::detach()
{
    Q_ASSERT(runtime::isOnHome(this));
    m_tasks.cancelAll();
}

} // namespace taldo::ble
