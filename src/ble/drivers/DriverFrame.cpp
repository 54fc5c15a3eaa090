/*
 * Holds the steps that sensor drivers build on: helpers for setting up a link and loops that turn
 * notifications into events. require() throws when something needed is absent, while the device
 * information and battery helpers carry on without what they cannot get. The service set found at
 * discovery is passed on to those helpers. Each loop runs on consume(), and the two crank loops
 * each own a CadenceTracker, so its state starts anew with every run.
 */
#include "ble/drivers/DriverFrame.h"

#include "ble/BLEError.h"
#include "ble/drivers/CadenceTracker.h"
#include "core/blecodec/Battery.h"
#include "core/blecodec/CSC.h"
#include "core/blecodec/CyclingPower.h"
#include "core/support/Text.h"
#include "core/support/Utf8.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <algorithm>
#include <string_view>

namespace taldo::ble {

using core::blecodec::BatteryLevel;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using core::blecodec::CSC;
using core::blecodec::CyclingPower;

namespace {

QCoro::Task<std::optional<std::string>> readText(PeripheralLink &link, const std::set<BLEUUID> &characteristics,
                                                 const BLEUUID &characteristic, std::stop_token stop)
{
    const auto bytes =
        co_await readOptional(link, characteristics, BLEService::deviceInformation(), characteristic, stop);
    co_return bytes ? deviceText(*bytes) : std::nullopt;
}

} // namespace

// Gives nullopt both for a characteristic that is not there and for a read that failed, so callers
// cannot tell the two apart.
QCoro::Task<std::optional<std::vector<std::uint8_t>>> readOptional(PeripheralLink &link,
                                                                   const std::set<BLEUUID> &characteristics,
                                                                   const BLEUUID &service,
                                                                   const BLEUUID &characteristic, std::stop_token stop)
{
    if (!characteristics.contains(characteristic))
        co_return std::nullopt;
    co_return co_await unlessFailed(link.read(service, characteristic, stop));
}

// Asks for device information and battery in the same discovery, because readDeviceInformation()
// and watchBattery() look in the returned set. Only the absence of `service` or `characteristic`
// is an error.
QCoro::Task<std::set<BLEUUID>> require(PeripheralLink &link, BLEUUID service, BLEUUID characteristic,
                                       std::stop_token stop)
{
    std::vector<BLEUUID> wanted{service, BLEService::deviceInformation(), BLEService::battery()};
    auto found = co_await link.discoverServices(std::move(wanted), stop);
    if (!found.contains(service))
        throw BLEError::missingService(service);
    const auto characteristics = co_await link.characteristics(service, stop);
    if (!characteristics.contains(characteristic))
        throw BLEError::missingCharacteristic(characteristic);
    co_return found;
}

// The two texts are independent: when the manufacturer cannot be read, the model is still tried,
// and a field without usable text stays empty.
QCoro::Task<DeviceInformation> readDeviceInformation(PeripheralLink &link, const std::set<BLEUUID> &services,
                                                     std::stop_token stop)
{
    DeviceInformation info;
    if (!services.contains(BLEService::deviceInformation()))
        co_return info;
    const auto characteristics =
        co_await unlessFailed(link.characteristics(BLEService::deviceInformation(), stop));
    if (!characteristics)
        co_return info;
    info.manufacturer = co_await readText(link, *characteristics, BLECharacteristic::manufacturerName(), stop);
    info.model = co_await readText(link, *characteristics, BLECharacteristic::modelNumber(), stop);
    co_return info;
}

// `stop` covers the setup only; the running watch listens to the returned handle. The caller must
// keep the handle and request the stop, since destroying a stop_source does not request one. An
// empty result means that no watch was started.
QCoro::Task<std::optional<std::stop_source>> watchBattery(PeripheralLink &link, const std::set<BLEUUID> &services,
                                                          const SensorSlot &slot, const EventSink &sink,
                                                          std::stop_token stop)
{
    const auto &battery = BLEService::battery();
    const auto &level = BLECharacteristic::batteryLevel();
    if (!services.contains(battery))
        co_return std::nullopt;
    const auto characteristics = co_await unlessFailed(link.characteristics(battery, stop));
    if (!characteristics || !characteristics->contains(level))
        co_return std::nullopt;
    // A failed first read still leaves the notifications to follow.
    if (const auto value = co_await readOptional(link, *characteristics, battery, level, stop))
        if (const auto percent = BatteryLevel::parse(*value))
            sink.publish(DeviceEvent::battery(slot, *percent));
    auto stream = co_await unlessFailed(link.notifications(battery, level, stop));
    if (!stream)
        co_return std::nullopt;
    std::stop_source handle;
    // `slot` and `sink` are captured by copy, as the references passed in may be gone once this
    // coroutine has returned.
    runtime::detach(
        [stream = std::move(*stream), slot, sink, stop = handle.get_token()]() mutable {
            return consume(std::move(stream), stop, [slot, sink](const Notification &n) {
                if (const auto percent = BatteryLevel::parse(n.data))
                    sink.publish(DeviceEvent::battery(slot, *percent));
            });
        },
        "battery watch", runtime::lcDevices);
    co_return handle;
}

// Returns when the stream ends or a stop is requested. Only cancellation is swallowed; any other
// error from the stream or from `each` passes to the caller.
QCoro::Task<void> consume(runtime::Channel<Notification> stream, std::stop_token stop,
                          std::function<void(const Notification &)> each)
{
    try {
        while (auto notification = co_await stream.next(stop)) {
            // A stop may be requested while a value is already on its way; that value is
            // discarded, so `each` is not called after the stop.
            if (stop.stop_requested())
                co_return;
            each(*notification);
        }
    } catch (const runtime::CancelledError &) {
        // Stopping is how a loop normally ends.
    }
}

QCoro::Task<void> runPowerLoop(runtime::Channel<Notification> stream, SensorSlot slot, EventSink sink,
                               runtime::Duration stoppedAfter, std::stop_token stop)
{
    CadenceTracker tracker(stoppedAfter);
    bool crankSeen = false;
    // The lambda may refer to locals of this coroutine, because they stay alive until consume()
    // has ended.
    co_await consume(std::move(stream), std::move(stop), [&](const Notification &n) {
        const auto measurement = CyclingPower::parseMeasurement(n.data);
        if (!measurement)
            return;
        // Negative power is published as 0, so a measured -12 W never reaches the sink.
        sink.publish(DeviceEvent::telemetry(slot, SensorField::power_w,
                                            static_cast<double>(std::max<std::int64_t>(measurement->power_w, 0)),
                                            n.at));
        // Crank data is optional in this measurement; without it the power above still counts.
        if (!measurement->crankRevolutions || !measurement->crankEventTime1024)
            return;
        // Announced at the first measurement with crank data, before a cadence can be known, and
        // once per run of the loop.
        if (!crankSeen && sink.onCrankCadence)
            sink.onCrankCadence(slot);
        crankSeen = true;
        if (const auto rpm = tracker.step(*measurement->crankRevolutions, *measurement->crankEventTime1024, n.at))
            sink.publish(DeviceEvent::telemetry(slot, SensorField::cadence_rpm, *rpm, n.at));
    });
}

// Payloads that `crank` cannot use never reach the tracker. It has no timer of its own, so a
// standing crank becomes 0 rpm only when a sample arrives: with stoppedAfter at 3 s and the last
// change at 10 s, a repeated count gives nothing at 12 s and 0 at 13 s.
QCoro::Task<void> runCadenceLoop(runtime::Channel<Notification> stream, SensorSlot slot, EventSink sink,
                                 runtime::Duration stoppedAfter, CrankExtractor crank, std::stop_token stop)
{
    CadenceTracker tracker(stoppedAfter);
    co_await consume(std::move(stream), std::move(stop), [&](const Notification &n) {
        const auto sample = crank(n.data);
        if (!sample)
            return;
        if (const auto rpm = tracker.step(sample->revolutions, sample->eventTime1024, n.at))
            sink.publish(DeviceEvent::telemetry(slot, SensorField::cadence_rpm, *rpm, n.at));
    });
}

// Both crank fields are needed, as cadence is revolutions over time; a measurement with wheel data
// alone gives nullopt.
std::optional<CrankSample> cscCrank(std::span<const std::uint8_t> payload)
{
    const auto measurement = CSC::parse(payload);
    if (!measurement || !measurement->crankRevolutions || !measurement->crankEventTime1024)
        return std::nullopt;
    return CrankSample{*measurement->crankRevolutions, *measurement->crankEventTime1024};
}

std::optional<CrankSample> powerCrank(std::span<const std::uint8_t> payload)
{
    const auto measurement = CyclingPower::parseMeasurement(payload);
    if (!measurement || !measurement->crankRevolutions || !measurement->crankEventTime1024)
        return std::nullopt;
    return CrankSample{*measurement->crankRevolutions, *measurement->crankEventTime1024};
}

// Cuts blanks and NULs from both ends, keeps those in between, and puts U+FFFD in place of bytes
// that are not valid UTF-8.
std::optional<std::string> deviceText(std::span<const std::uint8_t> bytes)
{
    const std::string_view raw(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    std::string text;
    text.reserve(raw.size());
    // Offsets into `text`, not `raw`: a replaced byte takes three bytes there, so the two can
    // drift apart. For a space, "AB" and a NUL, begin is 1 and end is 3, which leaves "AB".
    std::size_t begin = std::string::npos;
    std::size_t end = 0;
    for (std::size_t at = 0; at < raw.size();) {
        const auto [codePoint, length] = core::utf8::decodeAt(raw, at);
        // An undecodable byte is not blank, so it is kept even at the ends.
        const bool blank = codePoint && (*codePoint == 0 || core::text::isWhiteSpace(*codePoint));
        if (!blank && begin == std::string::npos)
            begin = text.size();
        text.append(codePoint ? raw.substr(at, length) : std::string_view("\xEF\xBF\xBD"));
        if (!blank)
            end = text.size();
        // The loop relies on a length of at least 1, also for undecodable bytes, or it would not
        // end.
        at += length;
    }
    // Reached with an empty payload or one of blanks only, which counts as having no text.
    if (begin == std::string::npos)
        return std::nullopt;
    return text.substr(begin, end - begin);
}

} // namespace taldo::ble
