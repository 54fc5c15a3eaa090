#pragma once

#include "ble/Notification.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble {

// One Bluetooth LE peripheral. Implemented over the radio, by the simulated
// devices and by the tracing decorator; held by std::shared_ptr, and the same
// object serves every connect and disconnect cycle of its peripheral.
//
// Every member may be called from any thread, also concurrently; each
// implementation serialises its own work. Waits honour their stop token and
// end with runtime::CancelledError; the link has no time limits of its own.
//
// What every implementation throws:
// - discovery, read, write, notifications, readRSSI while not connected:
//   BLEError::notConnected;
// - characteristics(of) for a service not discovered: BLEError::missingService;
// - read, write, notifications for a characteristic not discovered, and
//   notifications for one that can neither notify nor indicate:
//   BLEError::missingCharacteristic;
// - a failed connection attempt: the platform's error (PlatformError), or
//   BLEError::unreachable when it gives none;
// - pending requests when the link drops: the drop's error
//   (BLEError::disconnected without text when there is none,
//   BLEError::unavailable(state) when the radio went off);
// - errors the peripheral reports for a request pass through unchanged.
class PeripheralLink {
public:
    virtual ~PeripheralLink() = default;

    virtual core::Uuid id() const = 0;
    // A display name, never empty.
    virtual std::string name() const = 0;
    // The local name the peripheral last advertised.
    virtual std::optional<std::string> advertisedName() const = 0;

    // Returns once connected (at once when already connected). Waits while
    // the radio is off or the peripheral out of reach.
    virtual QCoro::Task<void> connect(std::stop_token stop) = 0;
    // Asks for the connection to be taken down and returns without waiting;
    // the drop that follows reaches disconnected() as a clean one. Never throws.
    virtual QCoro::Task<void> disconnect(std::stop_token stop) = 0;
    // The listed services the peripheral has (every service for an empty
    // list); a missing one is simply absent.
    virtual QCoro::Task<std::set<core::blecodec::BLEUUID>> discoverServices(
        std::vector<core::blecodec::BLEUUID> services, std::stop_token stop) = 0;
    // Every characteristic of a discovered service.
    virtual QCoro::Task<std::set<core::blecodec::BLEUUID>> characteristics(core::blecodec::BLEUUID service,
                                                                           std::stop_token stop) = 0;
    virtual QCoro::Task<std::vector<std::uint8_t>> read(core::blecodec::BLEUUID service,
                                                        core::blecodec::BLEUUID characteristic,
                                                        std::stop_token stop) = 0;
    // With response: returns once the peripheral acknowledged; without: once
    // handed over. Not cancellable: the caller waits for the answer or the drop.
    virtual QCoro::Task<void> write(core::blecodec::BLEUUID service, core::blecodec::BLEUUID characteristic,
                                    std::vector<std::uint8_t> data, bool withResponse) = 0;
    // Enables notifications (or indications) and returns once they are on;
    // values arriving meanwhile are kept. Several streams may be open on one
    // characteristic, each gets every value. The stream ends, without error,
    // when the link disconnects; dropping it unsubscribes only that stream.
    virtual QCoro::Task<runtime::Channel<Notification>> notifications(core::blecodec::BLEUUID service,
                                                                      core::blecodec::BLEUUID characteristic,
                                                                      std::stop_token stop) = 0;
    // A new stream per call that reports the next disconnection with one
    // element and ends: null after disconnect(), otherwise the cause. A
    // disconnection before the call is not reported.
    virtual runtime::Channel<std::exception_ptr> disconnected() = 0;
    // The connected peripheral's signal strength, dBm. Not cancellable.
    virtual QCoro::Task<std::int64_t> readRSSI() = 0;
};

} // namespace taldo::ble
