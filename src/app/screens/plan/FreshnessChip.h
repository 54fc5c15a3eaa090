#pragma once

#include "app/support/ChipText.h"
#include "core/support/Instant.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// How current the shown server data is: no account or no connection first,
// then when the cached data was fetched.
class FreshnessChip {
public:
    FreshnessChip() = delete;

    // The fetch time as the day word ("hoy", "ayer", "mañana" or the short
    // date, lower-cased) and the local time: "hoy 07:05".
    static std::string label(core::Instant fetchedAt, core::Instant now);

    // At most two chips: "Sin cuenta" or else "Sin conexión" (warn), then
    // "Datos de " + label or "Sin datos en caché" (neutral).
    static std::vector<ChipText> chips(bool signedOut, bool online, std::optional<core::Instant> fetchedAt,
                                       core::Instant now);
};

} // namespace taldo::app
