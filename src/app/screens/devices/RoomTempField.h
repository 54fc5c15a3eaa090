#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The inline editor of the manual room temperature. Its texts;
// RoomTempFieldState is its commit machine.
struct RoomTempField {
    RoomTempField() = delete;

    static constexpr std::string_view label = "Temperatura de la sala (°C)";
    static constexpr std::string_view accessibleLabel = "Temperatura de la sala en grados";
    static constexpr std::string_view invalidMessage =
        "Escribe una temperatura entre \u221230 y 60 °C, o deja el campo vacío.";

    // One decimal with a decimal comma; empty without a value.
    static std::string shown(std::optional<double> celsius);
};

} // namespace taldo::app
