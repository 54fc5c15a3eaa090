/*
 * Reduces a road record to the numbers the model needs, with the total mass as the only value
 * checked.
 */
#include "core/program/ProgramRoad.h"

#include <cmath>
#include "core/support/RecordCoding.h"

namespace taldo::core {

std::optional<RoadParams> ProgramRoad::params() const
{
    if (!(std::isfinite(mass_kg) && mass_kg > 0))
        return std::nullopt;
    // The values are positional and must follow the member order of RoadParams. Rider and bike
    // weights are not read.
    return RoadParams{mass_kg, cda_m2.value, crr.value, eta.value, rho_kg_m3.value};
}

bool ProgramRoad::isUsable(const std::optional<ProgramRoad> &road)
{
    return road && road->params().has_value();
}

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::ProgramRoadValue);
TALDO_RECORD_CODER(taldo::core::ProgramRoad);
TALDO_RECORD_CODER(taldo::core::CachedRoad);
