#pragma once

#include "core/blecodec/FixedGear.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The inline editor of a trainer's fixed gear: the chainring typed or picked
// from the usual sizes, the cog picked, and a button that removes the gear.
// Its texts; FixedGearFieldState is its commit machine.
struct FixedGearField {
    FixedGearField() = delete;

    static constexpr std::string_view title = "Piñón fijo";
    static constexpr std::string_view chainringLabel = "Plato";
    static constexpr std::string_view cogLabel = "Piñón";
    static constexpr std::string_view chainringAccessible = "Dientes del plato";
    static constexpr std::string_view presetsTitle = "Habituales";
    static constexpr std::string_view presetsAccessible = "Platos habituales";
    static constexpr std::string_view removeTitle = "Quitar piñón fijo";
    static constexpr std::string_view removeAccessible = "Quitar el piñón fijo";
    static constexpr std::string_view invalidMessage = "Escribe un plato de 22 a 60 dientes, o deja el campo vacío.";

    // The chainring as the field shows it; empty without a gear.
    static std::string chainringText(const std::optional<core::blecodec::FixedGear> &gear);
    // The cog selected for a gear; the first offered without one.
    static std::int64_t cogOf(const std::optional<core::blecodec::FixedGear> &gear);
};

} // namespace taldo::app
