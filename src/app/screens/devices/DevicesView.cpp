/*
 * Works out the devices screen's notices: the Bluetooth banner, the command that opens the
 * system's Bluetooth settings, the cadence notes and which row offers another slot. The functions
 * hold no state; they read the Bluetooth state, the devices model or the list of rows they are
 * given, and an empty result means there is nothing to show.
 */
#include "app/screens/devices/DevicesView.h"

#include "app/models/DevicesModel.h"
#include "app/screens/devices/DeviceRow.h"
#include "session/DevicePanel.h"

#include <QStandardPaths>

namespace taldo::app {

using ble::SensorSlot;
using session::DevicePanel;

std::optional<std::string_view> DevicesView::bluetoothText(ble::CentralState central)
{
    switch (central) {
    case ble::CentralState::poweredOff: return "Bluetooth está apagado.";
    case ble::CentralState::unauthorized: return "TALDO Zidezed no tiene permiso para usar Bluetooth.";
    case ble::CentralState::unsupported: return "Este equipo no tiene Bluetooth de bajo consumo.";
    // Unknown is grouped with powered on, so no banner appears before the state is known.
    case ble::CentralState::unknown:
    case ble::CentralState::poweredOn: break;
    }
    return std::nullopt;
}

std::optional<DevicesView::BluetoothBanner> DevicesView::bluetoothBanner(ble::CentralState central)
{
    const auto text = bluetoothText(central);
    if (!text)
        return std::nullopt;
    // The flag is false only for unsupported hardware, the one case here that is not a matter of a
    // switch or a permission.
    return BluetoothBanner{*text, central != ble::CentralState::unsupported};
}

std::optional<DevicesView::SettingsCommand> DevicesView::settingsCommand()
{
    const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    // GNOME is tried first and wins when both programs are installed; findExecutable returns an
    // empty string for one that is not on the path.
    if (!gnome.isEmpty())
        return SettingsCommand{gnome, {QStringLiteral("bluetooth")}};
    const QString kde = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
    if (!kde.isEmpty())
        return SettingsCommand{kde, {QStringLiteral("kcm_bluetooth")}};
    return std::nullopt;
}

std::optional<ble::CadenceRoute> DevicesView::trainerRoute(const DevicesModel &devices)
{
    const RoleState trainer = devices.state(SensorSlot::trainer);
    // The route counts only while the trainer is connected and its capabilities are known.
    if (trainer.status != ble::DeviceStatus::connected || !trainer.capabilities)
        return std::nullopt;
    return trainer.capabilities->cadenceRoute;
}

std::optional<std::string> DevicesView::trainerNote(const DevicesModel &devices)
{
    std::vector<DevicePanel::CadenceCandidate> candidates;
    for (const SensorSlot slot : devices.withDevice()) {
        const RoleState state = devices.state(slot);
        if (state.status != ble::DeviceStatus::connected)
            continue;
        // A connected device with unknown capabilities is still listed, but as one without
        // cadence.
        candidates.push_back({slot, DeviceRow::shownName(state.name),
                              state.capabilities && state.capabilities->cadence});
    }
    return DevicePanel::cadenceRouteNote(trainerRoute(devices), DevicePanel::otherCadenceSource(candidates));
}

std::optional<std::string> DevicesView::cadenceNote(SensorSlot slot, const DevicesModel &devices)
{
    // The note belongs to an empty cadence slot; once a sensor has any status there, it goes away.
    if (slot != SensorSlot::cadence || devices.state(SensorSlot::cadence).status)
        return std::nullopt;
    const RoleState meter = devices.state(SensorSlot::power);
    // Any status of the power meter is enough here, not only connected, provided it is known to
    // give cadence.
    if (!meter.status || !meter.capabilities || !meter.capabilities->cadence)
        return std::nullopt;
    return "La cadencia la aporta el potenciómetro (" + meter.name.value_or("sin nombre") + ")";
}

std::optional<std::string> DevicesView::gearTrainer(const DevicesModel &devices)
{
    const auto route = trainerRoute(devices);
    // An empty route differs from both values, so a trainer that is not connected also ends here.
    if (route != ble::CadenceRoute::gear && route != ble::CadenceRoute::none)
        return std::nullopt;
    return devices.state(SensorSlot::trainer).name;
}

bool DevicesView::isLastOfKind(SensorSlot slot, const std::vector<SensorSlot> &rows)
{
    // Scanning from the end, the first row of the same kind settles the answer: for kinds A, B, A,
    // the third row is the last A and the first is not.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->kind == slot.kind)
            return *it == slot;
    return false;
}

std::optional<SensorSlot> DevicesView::addAnother(SensorSlot slot, const std::vector<SensorSlot> &rows)
{
    // Limiting this to the last row keeps a kind with several rows from offering the same next
    // slot on each of them.
    if (!isLastOfKind(slot, rows))
        return std::nullopt;
    return DevicePanel::nextSlot(slot.kind, rows);
}

} // namespace taldo::app
