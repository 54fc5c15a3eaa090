/*
 * Turns a text holding a start second into a twenty-second window of silence, so "60" silences
 * seconds 60 to 79.
 */
#include "ble/sim/SimulatedDropout.h"

#include "core/support/Text.h"

namespace taldo::ble {

std::optional<SimulatedDropout> SimulatedDropout::fromEnv(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    const auto value = core::text::parseInteger(core::text::trimmedSpaces(*text));
    if (!value || *value < 0)
        return std::nullopt;
    return SimulatedDropout{*value, 20};
}

} // namespace taldo::ble
