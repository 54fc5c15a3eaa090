#pragma once

#include "app/models/RoleState.h"
#include "ble/SensorSlot.h"
#include "design/ChipTone.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The card of one sensor slot on the devices screen: which device holds the
// slot and in what state, its maker, battery and signal, what it can do, and
// its buttons. These are its rules; DeviceRow.qml draws what they decide.
struct DeviceRow {
    DeviceRow() = delete;

    // What the card shows for one slot.
    struct Look {
        std::string label;
        std::string name;
        // The colour token of the name.
        std::string nameToken;
        std::optional<std::string> makerLine;
        std::string statusWord;
        design::ChipTone statusTone = design::ChipTone::neutral;
        // The gauges are shown with a status; the battery only when connected and known.
        bool gauges = false;
        std::optional<std::int64_t> battery;
        // Only while connected.
        std::optional<std::int64_t> rssi;
        bool broadcastChip = false;
        bool valuesLine = false;
        std::optional<std::string> statusDetail;
        std::vector<std::string> chips;
        std::string scanTitle;
        bool forget = false;
        bool spinDown = false;
        bool spinDownEnabled = false;
        bool spinDownNote = false;
        std::string accessibleLabel;
        friend bool operator==(const Look &, const Look &) = default;
    };

    static Look look(ble::SensorSlot slot, const RoleState &state, bool remembered, bool spinDownEnabled,
                     bool rideActive);

    // "Sin asignar", "Conectando", "Conectado", "Reconectando", "Perdido".
    static std::string statusWord(std::optional<ble::DeviceStatus> status);
    static design::ChipTone statusTone(std::optional<ble::DeviceStatus> status);
    // A device's name as the screens show it: a room thermometer's without
    // its maker prefix, "Sin nombre" without one.
    static std::string shownName(const std::optional<std::string> &name);
    // Manufacturer and model, trimmed, joined with " · "; none without a status.
    static std::optional<std::string> makerLine(const RoleState &state);

    static constexpr std::string_view broadcastChipText = "Difusión";
    static constexpr std::string_view forgetTitle = "Quitar";
    static constexpr std::string_view spinDownTitle = "Spin-down";
    static constexpr std::string_view spinDownNoteText = "No disponible durante un entrenamiento.";
    static constexpr std::string_view valuesPrefix = "Valores: ";
};

} // namespace taldo::app
