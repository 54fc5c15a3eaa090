/*
 * Turns an optional fixed gear into what its editor shows, so that without a gear there is still a
 * text and a cog.
 */
#include "app/screens/devices/FixedGearField.h"

#include "session/DevicePanel.h"

namespace taldo::app {

std::string FixedGearField::chainringText(const std::optional<core::blecodec::FixedGear> &gear)
{
    return gear ? std::to_string(gear->chainring()) : std::string();
}

std::int64_t FixedGearField::cogOf(const std::optional<core::blecodec::FixedGear> &gear)
{
    return gear ? gear->cog() : session::DevicePanel::gearCogs.front();
}

} // namespace taldo::app
