/*
 * Turns advertisements into device events and watches for silence. start() detaches a consumer
 * that gives each advertisement to handle(), and a watchdog that runs watch(). The two meet in
 * m_lastValid, which handle() sets with each valid reading and watch() measures from. When the
 * silence is too long, declareLost() ends the watchdog, and the next valid reading reports the
 * device connected and arms a new one. stop() ends both tasks for good.
 */
#include "ble/drivers/BroadcastDriver.h"

#include "core/blecodec/Govee.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <chrono>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::GoveeReading;

BroadcastDriver::BroadcastDriver(SensorSlot slot, core::Uuid id, core::Uuid token, EventSink sink,
                                 std::shared_ptr<TraceStore> traces, runtime::Clock &clock,
                                 runtime::Duration lostAfter)
    : m_slot(slot), m_id(id), m_token(token), m_sink(std::move(sink)), m_traces(std::move(traces)), m_clock(clock),
      m_lostAfter(lostAfter), m_lastValid(clock.now())
{
}

// Goes through stop(), so the driver must be destroyed on its home thread too.
BroadcastDriver::~BroadcastDriver() { stop(); }

BroadcastDriver::State BroadcastDriver::state() const
{
    std::lock_guard lock(m_sharedMutex);
    return m_shared;
}

void BroadcastDriver::start(runtime::Channel<Advertisement> advertisements)
{
    Q_ASSERT(runtime::isOnHome(this));
    // m_consumer is emptied only by stop(), which also sets m_stopped, so a second start finds one
    // or the other.
    if (m_stopped || m_consumer)
        return;
    // Silence counts from here, not from construction, so time spent before the start does not use
    // up lostAfter.
    m_lastValid = m_clock.now();
    m_consumer.emplace();
    runtime::detach(
        [self = QPointer(this), stream = std::move(advertisements),
         stop = m_consumer->get_token()]() mutable -> QCoro::Task<void> {
            try {
                while (auto advertisement = co_await stream.next(stop)) {
                    // The driver may have been destroyed or stopped while the task waited, so this
                    // is checked before each use of it.
                    if (!self || stop.stop_requested())
                        co_return;
                    self->handle(*advertisement);
                }
            } catch (const runtime::CancelledError &) {
            }
        },
        "broadcast consumer", runtime::lcDevices);
    armWatchdog();
}

void BroadcastDriver::stop()
{
    Q_ASSERT(runtime::isOnHome(this));
    m_stopped = true;
    if (m_consumer) {
        m_consumer->request_stop();
        m_consumer.reset();
    }
    if (m_watchdog) {
        m_watchdog->request_stop();
        m_watchdog.reset();
    }
}

void BroadcastDriver::handle(const Advertisement &advertisement)
{
    if (m_stopped || !advertisement.manufacturerData)
        return;
    const auto &data = *advertisement.manufacturerData;
    // Traced before decoding, so packets that fail to parse show in the trace as well.
    m_traces->record(m_slot, m_token, BLECharacteristic::advertisement(), data, advertisement.at);
    const auto &name = advertisement.localName ? advertisement.localName : advertisement.name;
    std::optional<std::string_view> nameView;
    if (name)
        nameView = *name;
    const auto reading = GoveeReading::parse(data, nameView);
    // Such a packet is no sign of life: m_lastValid stays as it is, and a device that sends only
    // error packets is declared lost after lostAfter.
    if (!reading || reading->error || !reading->temp_c)
        return;
    m_lastValid = advertisement.at;

    // Copies from before and after the change, taken under the lock, let the events below go out
    // without holding it. A sink that calls state() then does not deadlock.
    State old;
    State now;
    {
        std::lock_guard lock(m_sharedMutex);
        old = m_shared;
        // Filled once, from the first valid reading; a later loss does not clear it, so the
        // capabilities are published a single time.
        if (!m_shared.capabilities) {
            Capabilities capabilities;
            capabilities.manufacturer = "Govee";
            capabilities.model = reading->model;
            m_shared.capabilities = capabilities;
        }
        m_shared.status = DeviceStatus::connected;
        if (name)
            m_shared.advertisedName = name;
        m_shared.lastSeen = m_clock.wall();
        if (reading->battery_pct)
            m_shared.battery = reading->battery_pct;
        now = m_shared;
    }

    if (!old.capabilities)
        m_sink.publish(DeviceEvent::capabilities(m_slot, *now.capabilities));
    if (old.status != DeviceStatus::connected) {
        const auto slot = QString::fromStdString(m_slot.id());
        if (old.status == DeviceStatus::lost)
            qCInfo(runtime::lcDevices).noquote() << QStringLiteral("connected %1 (broadcast): heard again").arg(slot);
        else
            qCInfo(runtime::lcDevices).noquote() << QStringLiteral("connected %1 (broadcast): first packet").arg(slot);
        m_sink.publish(DeviceEvent::status(m_slot, DeviceStatus::connected));
        // At the first packet the watchdog from start() is still running. After a loss it is gone,
        // and without a new one the next silence would go unseen.
        if (!m_watchdog)
            armWatchdog();
    }
    // Published only on a change. declareLost() clears the stored value, so after a loss even the
    // same percentage is published again.
    if (reading->battery_pct && old.battery != reading->battery_pct)
        m_sink.publish(DeviceEvent::battery(m_slot, *reading->battery_pct));
    m_sink.publish(DeviceEvent::rssi(m_slot, advertisement.rssi));
    m_sink.publish(DeviceEvent::telemetry(m_slot, SensorField::room_c, *reading->temp_c, advertisement.at));
    if (reading->humidity_pct)
        m_sink.publish(
            DeviceEvent::telemetry(m_slot, SensorField::humidity_pct, *reading->humidity_pct, advertisement.at));
}

void BroadcastDriver::armWatchdog()
{
    // Ends the earlier watch first, so that two never run side by side.
    if (m_watchdog)
        m_watchdog->request_stop();
    m_watchdog.emplace();
    runtime::detach([self = QPointer(this), stop = m_watchdog->get_token()] { return watch(self, stop); },
                    "broadcast watchdog", runtime::lcDevices);
}

void BroadcastDriver::declareLost()
{
    // Tells handle() that no watch is running and that it must arm one when the device is heard
    // again.
    m_watchdog.reset();
    DeviceStatus old;
    {
        std::lock_guard lock(m_sharedMutex);
        old = m_shared.status;
        m_shared.status = DeviceStatus::lost;
        m_shared.battery.reset();
    }
    if (old == DeviceStatus::lost)
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_lostAfter).count();
    qCInfo(runtime::lcDevices).noquote()
        << QStringLiteral("lost %1 (broadcast): no packet for %2 s").arg(QString::fromStdString(m_slot.id())).arg(seconds);
    m_sink.publish(DeviceEvent::status(m_slot, DeviceStatus::lost));
}

// Sleeps until the deadline and then works it out afresh, so handle() need not restart it for each
// packet. With lostAfter at 60 s and a last reading at 0 s it wakes at 60 s; if a reading came at
// 45 s, the deadline is now 105 s and it sleeps again.
QCoro::Task<void> BroadcastDriver::watch(QPointer<BroadcastDriver> self, std::stop_token stop)
{
    while (self && !stop.stop_requested() && !self->m_stopped) {
        const auto deadline = self->m_lastValid + self->m_lostAfter;
        if (self->m_clock.now() >= deadline) {
            self->declareLost();
            co_return;
        }
        try {
            co_await self->m_clock.sleep(deadline, stop);
        } catch (const runtime::CancelledError &) {
            co_return;
        }
    }
}

} // namespace taldo::ble
