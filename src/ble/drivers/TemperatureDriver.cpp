/*
 * Publishes body or room temperature, depending on the kind of the slot. Set-up looks for the
 * slot's preferred service and characteristic, falls back to the Health Thermometer, and fails
 * with missingService when neither is present. The chosen source feeds a task that parses its
 * packets and publishes through the sink; a room sensor that refuses notifications is read through
 * the link at intervals instead. The battery watch starts last, once a source has been found.
 */
#include "ble/drivers/TemperatureDriver.h"

#include "ble/BLEError.h"
#include "core/blecodec/Temperature.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using core::blecodec::CoreMeasurement;
using core::blecodec::EnvironmentalTemperature;
using core::blecodec::ThermometerMeasurement;

namespace {

// Shared by the notified and the polled path. Bytes that do not parse, or a reading without a
// temperature, publish nothing.
void publishRoom(const EventSink &sink, const SensorSlot &slot, std::span<const std::uint8_t> bytes,
                 runtime::MonotonicTime at)
{
    if (const auto reading = EnvironmentalTemperature::parse(bytes); reading && reading->temp_c)
        sink.publish(DeviceEvent::telemetry(slot, SensorField::room_c, *reading->temp_c, at));
}

} // namespace

TemperatureDriver::TemperatureDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock,
                                     runtime::Duration roomPoll)
    : SensorDriver(slot, std::move(sink), clock), m_roomPoll(roomPoll)
{
}

QCoro::Task<Capabilities> TemperatureDriver::setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop)
{
    // The link is asked directly instead of through require, because no single service is
    // mandatory: either of two can serve the slot.
    std::vector<BLEUUID> wanted{BLEService::coreTemperature(), BLEService::healthThermometer(),
                                BLEService::environmentalSensing(), BLEService::deviceInformation(),
                                BLEService::battery()};
    const auto services = co_await link->discoverServices(std::move(wanted), stop);
    const auto info = co_await readDeviceInformation(*link, services, stop);
    // Both branches throw when they find no source, so the battery watch below is not reached
    // without one. A kind other than room_temp takes the core path.
    if (m_slot.kind == SensorKind::room_temp)
        co_await subscribeRoom(link, services, stop);
    else
        co_await subscribeCore(*link, services, stop);
    co_await watchBattery(*link, services, stop);
    // No flag is set for temperature; the result carries just the device strings.
    co_return described(info);
}

QCoro::Task<void> TemperatureDriver::subscribeCore(PeripheralLink &link, const std::set<BLEUUID> &services,
                                                   std::stop_token stop)
{
    const auto &core = BLEService::coreTemperature();
    const auto &body = BLECharacteristic::coreBodyTemperature();
    // The characteristics are requested only for a service that was discovered. A link failure
    // here or in the subscription is thrown; the thermometer is tried when the service or
    // characteristic is absent, not when it fails.
    if (services.contains(core) && (co_await link.characteristics(core, stop)).contains(body)) {
        auto stream = co_await link.notifications(core, body, stop);
        auto loop = [slot = m_slot, sink = m_sink](runtime::Channel<Notification> packets, std::stop_token token) {
            return consume(std::move(packets), std::move(token), [slot, sink](const Notification &n) {
                const auto m = CoreMeasurement::parse(n.data);
                if (!m)
                    return;
                // Core and skin are independent: a packet with a skin temperature alone still
                // gives a skin_c event.
                if (m->core_c)
                    sink.publish(DeviceEvent::telemetry(slot, SensorField::core_c, *m->core_c, n.at));
                if (m->skin_c)
                    sink.publish(DeviceEvent::telemetry(slot, SensorField::skin_c, *m->skin_c, n.at));
                // A heat-strain index means nothing without the core temperature it came from.
                if (m->hsi && m->core_c)
                    sink.publish(DeviceEvent::telemetry(slot, SensorField::hsi, *m->hsi, n.at));
            });
        };
        m_tasks.run(std::move(stream), loop, "core temperature loop");
        co_return;
    }
    // The thermometer's value is published as core_c here. The error names the preferred service,
    // although both were tried.
    if (!co_await subscribeThermometer(link, services, SensorField::core_c, stop))
        throw BLEError::missingService(core);
}

QCoro::Task<void> TemperatureDriver::subscribeRoom(const std::shared_ptr<PeripheralLink> &link,
                                                   const std::set<BLEUUID> &services, std::stop_token stop)
{
    const auto &sensing = BLEService::environmentalSensing();
    const auto &temperature = BLECharacteristic::temperature();
    if (services.contains(sensing) && (co_await link->characteristics(sensing, stop)).contains(temperature)) {
        // A sensor that refuses notifications is read every roomPoll instead.
        auto stream = co_await unlessFailed(link->notifications(sensing, temperature, stop));
        // An empty result means the subscription failed. A cancellation is rethrown by
        // unlessFailed, so cancelling the attach does not end up starting the polling.
        if (!stream) {
            startPolling(link);
            co_return;
        }
        auto loop = [slot = m_slot, sink = m_sink](runtime::Channel<Notification> packets, std::stop_token token) {
            return consume(std::move(packets), std::move(token),
                           [slot, sink](const Notification &n) { publishRoom(sink, slot, n.data, n.at); });
        };
        m_tasks.run(std::move(*stream), loop, "room temperature loop");
        co_return;
    }
    if (!co_await subscribeThermometer(*link, services, SensorField::room_c, stop))
        throw BLEError::missingService(sensing);
}

// Returns false when the service or characteristic is absent, which leaves the choice of error to
// the caller; a failed subscription throws. The same measurement serves both kinds of slot, and
// `field` decides whether it is published as core_c or room_c.
QCoro::Task<bool> TemperatureDriver::subscribeThermometer(PeripheralLink &link, const std::set<BLEUUID> &services,
                                                          SensorField field, std::stop_token stop)
{
    const auto &thermometer = BLEService::healthThermometer();
    const auto &measurement = BLECharacteristic::temperatureMeasurement();
    if (!services.contains(thermometer) || !(co_await link.characteristics(thermometer, stop)).contains(measurement))
        co_return false;
    auto stream = co_await link.notifications(thermometer, measurement, stop);
    auto loop = [slot = m_slot, sink = m_sink, field](runtime::Channel<Notification> packets, std::stop_token token) {
        return consume(std::move(packets), std::move(token), [slot, sink, field](const Notification &n) {
            if (const auto m = ThermometerMeasurement::parse(n.data); m && m->temp_c)
                sink.publish(DeviceEvent::telemetry(slot, field, *m->temp_c, n.at));
        });
    };
    m_tasks.run(std::move(stream), loop, "thermometer loop");
    co_return true;
}

// Runs a detached loop of read, publish and pause, with the first read made at once. The task
// shares ownership of the link and copies the slot and sink, so it does not depend on the driver;
// the clock is held by reference and must outlive the task.
void TemperatureDriver::startPolling(std::shared_ptr<PeripheralLink> link)
{
    std::stop_source handle;
    runtime::detach(
        [link = std::move(link), slot = m_slot, sink = m_sink, &clock = m_clock, poll = m_roomPoll,
         stop = handle.get_token()]() -> QCoro::Task<void> {
            const auto &sensing = BLEService::environmentalSensing();
            const auto &temperature = BLECharacteristic::temperature();
            while (!stop.stop_requested()) {
                try {
                    const auto bytes = co_await link->read(sensing, temperature, stop);
                    // The stop may have come while the read was under way; its value is then
                    // dropped.
                    if (stop.stop_requested())
                        co_return;
                    // Unlike a notification, a read brings no arrival time, so the clock supplies
                    // it.
                    publishRoom(sink, slot, bytes, clock.now());
                } catch (const runtime::CancelledError &) {
                    co_return;
                } catch (...) {
                    // A failed read is tried again after the pause.
                }
                // The pause stands outside the read's try block, so a failed read waits as well
                // instead of retrying in a tight loop. It is counted from the end of the read:
                // with a poll of 10 s and a read of 1 s, reads start 11 s apart.
                try {
                    co_await clock.sleep(poll, stop);
                } catch (const runtime::CancelledError &) {
                    co_return;
                }
            }
        },
        "room temperature polling", runtime::lcDevices);
    m_tasks.add(std::move(handle));
}

} // namespace taldo::ble
