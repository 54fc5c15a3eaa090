/*
 * Maps a reported spin-down status to the text and tone of its banner; with no status there is no
 * banner.
 */
#include "app/screens/devices/SpinDownSheet.h"

namespace taldo::app {

std::optional<SpinDownSheet::Banner> SpinDownSheet::statusBanner(std::optional<core::blecodec::SpinDownStatus> status)
{
    using S = core::blecodec::SpinDownStatus;
    using T = design::ChipTone;
    if (!status)
        return std::nullopt;
    switch (*status) {
    case S::requested:
        return Banner{"Acelera hasta la velocidad objetivo y deja de pedalear cuando el revavez lo pida.", T::accent};
    case S::stopPedaling: return Banner{"Deja de pedalear: el revavez está midiendo.", T::warn};
    case S::success: return Banner{"Spin-down completado.", T::good};
    case S::error: return Banner{"El spin-down falló. Inténtalo de nuevo.", T::bad};
    // Leaves the switch for the neutral banner below, which also catches a value outside the named
    // statuses.
    case S::unknown: break;
    }
    return Banner{"Estado del spin-down desconocido.", T::neutral};
}

} // namespace taldo::app
