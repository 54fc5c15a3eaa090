#pragma once

#include "ble/CadenceRoute.h"
#include "ble/CentralState.h"
#include "ble/SensorSlot.h"
#include "design/ChipTone.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

class DevicesModel;

// The devices screen's rules: the Bluetooth banner, the notes under the
// trainer and cadence rows, which trainer's fixed gear can be edited, and
// where "Agregar otro" appears. DevicesViewState puts them on screen.
struct DevicesView {
    DevicesView() = delete;

    struct BluetoothBanner {
        std::string_view text;
        // The button that opens the system's Bluetooth settings.
        bool settingsButton = false;
        friend bool operator==(const BluetoothBanner &, const BluetoothBanner &) = default;
    };
    // A program that opens the system's Bluetooth settings, with its arguments.
    struct SettingsCommand {
        QString program;
        QStringList arguments;
        friend bool operator==(const SettingsCommand &, const SettingsCommand &) = default;
    };

    static constexpr std::string_view heading = "Dispositivos";
    static constexpr std::string_view simulatedChip = "Simulados";
    static constexpr std::string_view subtitle = "Los dispositivos recordados se reconectan solos al abrir la app.";
    static constexpr std::string_view sensorsLabel = "Sensores";
    static constexpr std::string_view addAnotherTitle = "Agregar otro";
    static constexpr std::string_view settingsTitle = "Abrir la configuración del sistema";

    // The Bluetooth adapter's trouble in words (warn tone); none when fine or unknown.
    static std::optional<std::string_view> bluetoothText(ble::CentralState central);
    static std::optional<BluetoothBanner> bluetoothBanner(ble::CentralState central);
    // The desktop's Bluetooth settings, found on the PATH; none hides the button.
    static std::optional<SettingsCommand> settingsCommand();

    // The connected trainer's cadence route, when its capabilities are known.
    static std::optional<ble::CadenceRoute> trainerRoute(const DevicesModel &devices);
    static std::optional<std::string> trainerNote(const DevicesModel &devices);
    static std::optional<std::string> cadenceNote(ble::SensorSlot slot, const DevicesModel &devices);
    // The connected trainer whose cadence comes from a fixed gear or from nowhere.
    static std::optional<std::string> gearTrainer(const DevicesModel &devices);
    static bool isLastOfKind(ble::SensorSlot slot, const std::vector<ble::SensorSlot> &rows);
    // The free slot "Agregar otro" under this row opens a scan for.
    static std::optional<ble::SensorSlot> addAnother(ble::SensorSlot slot, const std::vector<ble::SensorSlot> &rows);
};

} // namespace taldo::app
