#pragma once

#include "ble/SensorSlot.h"
#include "session/Metric.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// "Principal": for power and heart rate, which connected device is the
// primary one, or automatic.
struct PrimarySourcesView {
    PrimarySourcesView() = delete;

    static constexpr std::string_view title = "Principal";
    static constexpr std::string_view automatic = "Automático";
    static constexpr std::string_view closing =
        "El principal es el que se graba y se muestra; si deja de enviar, se usa el siguiente mientras tanto.";

    // "Potencia" or "Frecuencia cardíaca".
    static std::string_view groupTitle(session::Metric metric);
    static std::string_view rule(session::Metric metric);
    // The slot's label, then " · " and the device's name when it has one.
    static std::string optionLabel(ble::SensorSlot slot, const std::optional<std::string> &name);
    // The slots offered for a metric: those with a device that serve it,
    // none when fewer than two.
    static std::vector<ble::SensorSlot> group(session::Metric metric, const std::vector<ble::SensorSlot> &withDevice);
};

} // namespace taldo::app
