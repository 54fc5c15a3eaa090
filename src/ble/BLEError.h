#pragma once

#include "ble/CentralState.h"
#include "core/blecodec/BLEIdentifiers.h"

#include <exception>
#include <optional>
#include <string>

namespace taldo::ble {

// The error of the device layer. Links raise it, pass the platform's own
// errors through as PlatformError, and a cancelled caller gets the runtime's
// CancelledError. what() is a rendering for log lines, not a text for people.
class BLEError : public std::exception {
public:
    enum class Case {
        missingService,
        missingCharacteristic,
        disconnected,
        unavailable,
        notConnected,
        unknownPeripheral,
        unreachable,
        timeout,
    };

    static BLEError missingService(core::blecodec::BLEUUID service);
    static BLEError missingCharacteristic(core::blecodec::BLEUUID characteristic);
    // Without text when no cause is known.
    static BLEError disconnected(std::optional<std::string> text = std::nullopt);
    // The radio left poweredOn; carries the new state.
    static BLEError unavailable(CentralState state);
    static BLEError notConnected() { return BLEError(Case::notConnected); }
    static BLEError unknownPeripheral() { return BLEError(Case::unknownPeripheral); }
    static BLEError unreachable() { return BLEError(Case::unreachable); }
    static BLEError timeout() { return BLEError(Case::timeout); }

    Case kind() const { return m_case; }
    // The missing service or characteristic.
    const std::optional<core::blecodec::BLEUUID> &uuid() const { return m_uuid; }
    // The cause of a disconnection, when known.
    const std::optional<std::string> &text() const { return m_text; }
    std::optional<CentralState> state() const { return m_state; }

    const char *what() const noexcept override { return m_rendering.c_str(); }

    friend bool operator==(const BLEError &a, const BLEError &b)
    {
        return a.m_case == b.m_case && a.m_uuid == b.m_uuid && a.m_text == b.m_text && a.m_state == b.m_state;
    }

private:
    explicit BLEError(Case c, std::optional<core::blecodec::BLEUUID> uuid = std::nullopt,
                      std::optional<std::string> text = std::nullopt, std::optional<CentralState> state = std::nullopt);

    Case m_case;
    std::optional<core::blecodec::BLEUUID> m_uuid;
    std::optional<std::string> m_text;
    std::optional<CentralState> m_state;
    std::string m_rendering;
};

} // namespace taldo::ble
