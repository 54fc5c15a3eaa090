/*
 * Places a value on a zone scale, taking the program's own zones first and its FTP only when that
 * list is empty.
 */
#include "app/screens/cockpit/ZoneRef.h"

#include "design/Tokens.h"

#include <cmath>

namespace taldo::app {

std::optional<ZoneRef> ZoneRef::inZones(const std::vector<core::Zone> &zones, double value)
{
    if (zones.empty())
        return std::nullopt;
    const auto count = static_cast<std::int64_t>(zones.size());
    for (auto i = count; i >= 1; --i)
        if (zones[static_cast<std::size_t>(i - 1)].lo <= value)
            return ZoneRef{i, count};
    return ZoneRef{1, count};
}

std::optional<ZoneRef> ZoneRef::ofPower(const core::TrainerProgram &program, double watts)
{
    if (!program.power_zones.empty())
        return inZones(program.power_zones, watts);
    if (program.ftp_used_w && *program.ftp_used_w > 0) {
        // The index found here counts from 0, hence the 1 added; 150 W at an FTP of 200 is looked
        // up as 75 percent.
        if (const auto k = design::Tokens::zoneIndexByPct(watts / *program.ftp_used_w * 100))
            return ZoneRef{*k + 1, 7};
    }
    return std::nullopt;
}

} // namespace taldo::app
