/*
 * Turns device data into the short Spanish texts of the device panel: capability chips, a line for
 * broadcast thermometers and the outcome of a spin-down. The functions work from their arguments
 * alone and change no model state.
 */
#include "app/models/DevicesModel.h"

#include "core/support/Rounding.h"

namespace taldo::app {

// A case-sensitive test of the start of the name. "GVH5" and "GV5" are both needed, as neither is
// a prefix of the other.
bool DevicesModel::isGoveeName(std::string_view name)
{
    return name.starts_with("GVH5") || name.starts_with("GV5") || name.starts_with("Govee_");
}

// The order of the tests is the order of the chips, with the quirks last. Nothing supported gives
// an empty list.
std::vector<std::string> DevicesModel::capabilityChips(const ble::Capabilities &c)
{
    std::vector<std::string> chips;
    if (c.erg)
        chips.emplace_back("ERG");
    if (c.resistance)
        chips.emplace_back("Resistencia");
    if (c.simulation)
        chips.emplace_back("Pendiente");
    if (c.spinDown)
        chips.emplace_back("Spin-down");
    if (c.powerRange)
        // Whole watts by truncation, as the trainer's own range reads.
        chips.push_back(std::to_string(core::saturatingCast(c.powerRange->min)) + "–" +
                        std::to_string(core::saturatingCast(c.powerRange->max)) + " W");
    if (c.power)
        chips.emplace_back("Potencia");
    if (c.cadence)
        chips.emplace_back("Cadencia");
    if (c.heartRate)
        chips.emplace_back("FC");
    // A set is already in ascending text order.
    for (const std::string &quirk : c.quirks)
        chips.push_back(quirk == ble::Capabilities::resistanceUInt8 ? "Resistencia uint8" : quirk);
    return chips;
}

// A decoded broadcast wins over the name and supplies the model. A matching name without one gives
// the unrecognised line, and any other device gives none.
std::optional<std::string> DevicesModel::goveeLine(const ble::DiscoveredPeripheral &peripheral)
{
    if (peripheral.broadcast)
        return "Govee · " + peripheral.broadcast->model;
    if (peripheral.name && isGoveeName(*peripheral.name))
        return "Govee · no reconocido";
    return std::nullopt;
}

DevicesModel::Label DevicesModel::controlResultLabel(std::optional<core::blecodec::ControlResult> result)
{
    using R = core::blecodec::ControlResult;
    using T = design::ChipTone;
    // No result at all is told apart from an unknown one, which gets the warning at the end.
    if (!result)
        return {"El revavez no está conectado o no acepta comandos.", T::bad};
    switch (*result) {
    case R::success: return {"El revavez aceptó el spin-down.", T::good};
    case R::notSupported: return {"El revavez no soporta el spin-down.", T::bad};
    case R::invalidParameter: return {"El revavez rechazó el comando (parámetro no válido).", T::bad};
    case R::failed: return {"El revavez no pudo iniciar el spin-down.", T::bad};
    case R::notPermitted: return {"El revavez no permite el spin-down ahora.", T::bad};
    // Leaves the switch for the common fallback, which also catches a value outside the
    // enumerators. Without a default case the compiler can warn when a new enumerator is not
    // handled.
    case R::unknown: break;
    }
    return {"Respuesta desconocida del revavez.", T::warn};
}

} // namespace taldo::app
