#pragma once

#include "core/blecodec/FTMS.h"
#include "design/ChipTone.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The sheet in which the athlete runs the trainer's spin-down: its texts and
// the banner of each spin-down status the trainer reports.
struct SpinDownSheet {
    SpinDownSheet() = delete;

    struct Banner {
        std::string_view text;
        design::ChipTone tone = design::ChipTone::neutral;
        friend bool operator==(const Banner &, const Banner &) = default;
    };

    static constexpr std::string_view title = "Spin-down";
    static constexpr std::string_view instructions =
        "Calibra el revavez. Pedalea hasta la velocidad que pida el revavez y deja de pedalear cuando lo indique. "
        "No toques los pedales hasta que termine.";
    static constexpr std::string_view rideBanner = "El spin-down no está disponible durante un entrenamiento.";
    static constexpr std::string_view closeTitle = "Cerrar";
    static constexpr std::string_view startTitle = "Iniciar spin-down";

    static std::optional<Banner> statusBanner(std::optional<core::blecodec::SpinDownStatus> status);
};

} // namespace taldo::app
