/*
 * Decides what a slot's card shows from the slot's state and a few flags, without drawing
 * anything. look gathers the result, and the smaller functions supply its words, tone, name and
 * maker line. Whether a status exists is the main split: without one the slot counts as unassigned
 * and most of the card stays off.
 */
#include "app/screens/devices/DeviceRow.h"

#include "app/models/DevicesModel.h"
#include "core/blecodec/Govee.h"
#include "session/DevicePanel.h"

namespace taldo::app {

namespace {

// Strips spaces and tabs at both ends; text made only of those counts as absent, so it cannot
// leave a stray separator in the maker line.
std::optional<std::string> trimmed(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    const auto first = text->find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text->find_last_not_of(" \t");
    return text->substr(first, last - first + 1);
}

} // namespace

std::string DeviceRow::statusWord(std::optional<ble::DeviceStatus> status)
{
    if (!status)
        return "Sin asignar";
    switch (*status) {
    case ble::DeviceStatus::connecting: return "Conectando";
    case ble::DeviceStatus::connected: return "Conectado";
    case ble::DeviceStatus::reconnecting: return "Reconectando";
    // A lost device leaves the switch and takes the return after it, which also gives every path a
    // value.
    case ble::DeviceStatus::lost: break;
    }
    return "Perdido";
}

design::ChipTone DeviceRow::statusTone(std::optional<ble::DeviceStatus> status)
{
    if (!status)
        return design::ChipTone::neutral;
    switch (*status) {
    case ble::DeviceStatus::connecting: return design::ChipTone::accent;
    case ble::DeviceStatus::connected: return design::ChipTone::good;
    case ble::DeviceStatus::reconnecting: return design::ChipTone::warn;
    case ble::DeviceStatus::lost: break;
    }
    return design::ChipTone::bad;
}

std::string DeviceRow::shownName(const std::optional<std::string> &name)
{
    if (!name)
        return "Sin nombre";
    if (DevicesModel::isGoveeName(*name))
        return core::blecodec::GoveeReading::displayName(*name);
    return *name;
}

std::optional<std::string> DeviceRow::makerLine(const RoleState &state)
{
    if (!state.status || !state.capabilities)
        return std::nullopt;
    std::vector<std::string> parts;
    for (const auto &part : {trimmed(state.capabilities->manufacturer), trimmed(state.capabilities->model)})
        if (part)
            parts.push_back(*part);
    if (parts.empty())
        return std::nullopt;
    // The separator appears only between two parts; a manufacturer or a model alone is shown bare.
    return parts.size() == 1 ? parts[0] : parts[0] + " · " + parts[1];
}

DeviceRow::Look DeviceRow::look(ble::SensorSlot slot, const RoleState &state, bool remembered, bool spinDownEnabled,
                                bool rideActive)
{
    const bool hasStatus = state.status.has_value();
    // An empty optional never equals a value, so no status also means not connected.
    const bool connected = state.status == ble::DeviceStatus::connected;
    Look look;
    look.label = session::DevicePanel::label(slot);
    // An assigned device without a name reads "Sin nombre"; an empty slot reads "Ninguno
    // asignado".
    look.name = hasStatus ? shownName(state.name) : "Ninguno asignado";
    look.nameToken = hasStatus ? "ink-000" : "ink-200";
    look.makerLine = makerLine(state);
    look.statusWord = statusWord(state.status);
    look.statusTone = statusTone(state.status);
    look.gauges = hasStatus;
    // In other states both readings stay empty, whatever the slot's state still holds.
    if (connected) {
        look.battery = state.battery;
        look.rssi = state.rssi;
    }
    look.broadcastChip = hasStatus && state.transport == ble::Transport::broadcast;
    look.valuesLine = hasStatus;
    // The status is dereferenced here, so the check must come first; an unknown transport is
    // treated as GATT.
    if (hasStatus)
        look.statusDetail = session::DevicePanel::statusDetail(*state.status, state.detail,
                                                               state.transport.value_or(ble::Transport::gatt));
    if (hasStatus && state.capabilities)
        look.chips = DevicesModel::capabilityChips(*state.capabilities);
    look.scanTitle = hasStatus ? "Cambiar" : "Buscar";
    // A remembered slot can be cleared even while it has no status.
    look.forget = hasStatus || remembered;
    // The capabilities must be tested before they are read, as they can be absent while a status
    // is present.
    look.spinDown = slot == ble::SensorSlot::trainer && hasStatus && state.capabilities && state.capabilities->spinDown;
    // The button can be enabled only where it is shown, whatever the caller passes.
    look.spinDownEnabled = look.spinDown && spinDownEnabled;
    // The note follows the ride alone and does not look at spinDownEnabled.
    look.spinDownNote = look.spinDown && rideActive;
    // Built from the two fields above, so it must come after them.
    look.accessibleLabel = look.label + ": " + look.statusWord;
    return look;
}

} // namespace taldo::app
