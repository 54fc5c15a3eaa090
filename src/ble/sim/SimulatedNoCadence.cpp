/*
 * Trims a text and looks it up among the scenario names, giving nothing when there is no text.
 */
#include "ble/sim/SimulatedNoCadence.h"

#include "core/support/Text.h"

namespace taldo::ble {

std::optional<SimulatedNoCadence> simulatedNoCadenceFromEnv(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return core::parseEnum<SimulatedNoCadence>(core::text::trimmedSpaces(*text));
}

} // namespace taldo::ble
