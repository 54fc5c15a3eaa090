/*
 * Builds the device layer's errors. The factories hand a case with at most one payload to the
 * private constructor, which renders the log text once, so what() only returns a pointer into a
 * finished string.
 */
#include "ble/BLEError.h"

namespace taldo::ble {

namespace {

std::string caseName(BLEError::Case c)
{
    using C = BLEError::Case;
    // Without a default label a compiler can warn about an enumerator that has no name here; the
    // return after the switch covers values outside the enumeration.
    switch (c) {
    case C::missingService:
        return "missingService";
    case C::missingCharacteristic:
        return "missingCharacteristic";
    case C::disconnected:
        return "disconnected";
    case C::unavailable:
        return "unavailable";
    case C::notConnected:
        return "notConnected";
    case C::unknownPeripheral:
        return "unknownPeripheral";
    case C::unreachable:
        return "unreachable";
    case C::timeout:
        return "timeout";
    }
    return "unknown";
}

} // namespace

BLEError::BLEError(Case c, std::optional<core::blecodec::BLEUUID> uuid, std::optional<std::string> text,
                   std::optional<CentralState> state)
    : m_case(c), m_uuid(std::move(uuid)), m_text(std::move(text)), m_state(state), m_rendering(caseName(c))
{
    // One payload at most is rendered, uuid before text before state. Text "x" gives
    // "disconnected(x)", no text gives plain "disconnected".
    if (m_uuid)
        m_rendering += "(" + m_uuid->description() + ")";
    else if (m_text)
        m_rendering += "(" + *m_text + ")";
    else if (m_state)
        m_rendering += "(" + std::string(core::toString(*m_state)) + ")";
}

BLEError BLEError::missingService(core::blecodec::BLEUUID service)
{
    return BLEError(Case::missingService, std::move(service));
}

BLEError BLEError::missingCharacteristic(core::blecodec::BLEUUID characteristic)
{
    return BLEError(Case::missingCharacteristic, std::move(characteristic));
}

BLEError BLEError::disconnected(std::optional<std::string> text)
{
    return BLEError(Case::disconnected, std::nullopt, std::move(text));
}

BLEError BLEError::unavailable(CentralState state)
{
    return BLEError(Case::unavailable, std::nullopt, std::nullopt, state);
}

} // namespace taldo::ble
