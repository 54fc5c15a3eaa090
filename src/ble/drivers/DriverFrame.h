#pragma once

// What every driver shares: the required-service check, the device
// information and battery set-up, and the power and crank cadence loops.
// Free functions over the driver's link, slot and sink; a loop keeps its
// own state only while it runs.

#include "ble/EventSink.h"
#include "ble/Notification.h"
#include "ble/PeripheralLink.h"
#include "ble/SensorSlot.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"
#include "runtime/Errors.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble {

struct DeviceInformation {
    std::optional<std::string> manufacturer;
    std::optional<std::string> model;
    friend bool operator==(const DeviceInformation &, const DeviceInformation &) = default;
};

// Crank revolutions and the time of the last crank event (1/1024 s).
struct CrankSample {
    std::uint16_t revolutions = 0;
    std::uint16_t eventTime1024 = 0;
    friend bool operator==(const CrankSample &, const CrankSample &) = default;
};

using CrankExtractor = std::function<std::optional<CrankSample>(std::span<const std::uint8_t>)>;

// The value of an optional step: nothing when it fails, except that a
// cancellation still ends the caller.
template <typename T>
QCoro::Task<std::optional<T>> unlessFailed(QCoro::Task<T> step)
{
    try {
        co_return co_await std::move(step);
    } catch (const runtime::CancelledError &) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

// The value of a characteristic that may be missing or unreadable: nothing
// when it is not among `characteristics` or the read fails.
QCoro::Task<std::optional<std::vector<std::uint8_t>>> readOptional(
    PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &characteristics,
    const core::blecodec::BLEUUID &service, const core::blecodec::BLEUUID &characteristic, std::stop_token stop);

// Discovers `service`, Device Information and Battery, makes sure `service`
// has `characteristic` (BLEError::missingService / missingCharacteristic
// otherwise; link failures pass through) and returns the services found.
QCoro::Task<std::set<core::blecodec::BLEUUID>> require(PeripheralLink &link, core::blecodec::BLEUUID service,
                                                       core::blecodec::BLEUUID characteristic,
                                                       std::stop_token stop);

// The manufacturer and model strings, each absent when it cannot be read.
// Never fails but for cancellation.
QCoro::Task<DeviceInformation> readDeviceInformation(PeripheralLink &link,
                                                     const std::set<core::blecodec::BLEUUID> &services,
                                                     std::stop_token stop);

// Publishes the battery level once and starts a task that follows its
// notifications; the task's handle, or nothing when the device has no
// battery level or refuses the subscription. Never fails but for cancellation.
QCoro::Task<std::optional<std::stop_source>> watchBattery(PeripheralLink &link,
                                                          const std::set<core::blecodec::BLEUUID> &services,
                                                          const SensorSlot &slot, const EventSink &sink,
                                                          std::stop_token stop);

// Feeds every notification to `each` until the stream ends or `stop` is
// requested, and then ends quietly; nothing reaches `each` after the stop.
QCoro::Task<void> consume(runtime::Channel<Notification> stream, std::stop_token stop,
                          std::function<void(const Notification &)> each);

// Cycling Power Measurement: power (negative as 0) and crank cadence; tells
// the sink's onCrankCadence once, on the first packet with crank data.
QCoro::Task<void> runPowerLoop(runtime::Channel<Notification> stream, SensorSlot slot, EventSink sink,
                               runtime::Duration stoppedAfter, std::stop_token stop);

// Crank cadence from whatever `crank` reads in each payload.
QCoro::Task<void> runCadenceLoop(runtime::Channel<Notification> stream, SensorSlot slot, EventSink sink,
                                 runtime::Duration stoppedAfter, CrankExtractor crank, std::stop_token stop);

// The crank pair of a CSC Measurement or of a Cycling Power Measurement.
std::optional<CrankSample> cscCrank(std::span<const std::uint8_t> payload);
std::optional<CrankSample> powerCrank(std::span<const std::uint8_t> payload);

// Text a device reports: UTF-8 with U+FFFD for bad bytes, without leading
// and trailing white space, line breaks and NULs; nothing when empty.
std::optional<std::string> deviceText(std::span<const std::uint8_t> bytes);

} // namespace taldo::ble
