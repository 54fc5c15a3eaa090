/*
 * Builds the freshness chips as plain values: chips() puts the account or connection warning
 * first, if there is one, then a neutral chip whose text comes from label(). Both get the current
 * time from the caller and keep no state.
 */
#include "app/screens/plan/FreshnessChip.h"

#include "app/support/LocalDate.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/Text.h"

namespace taldo::app {

std::string FreshnessChip::label(core::Instant fetchedAt, core::Instant now)
{
    const std::string day = core::PlanHelpers::dayLabel(LocalDate::isoDay(fetchedAt), LocalDate::isoDay(now));
    return core::text::lowercased(day) + " " + LocalDate::hourMinute(fetchedAt);
}

std::vector<ChipText> FreshnessChip::chips(bool signedOut, bool online, std::optional<core::Instant> fetchedAt,
                                           core::Instant now)
{
    std::vector<ChipText> out;
    // Being signed out wins over being offline, so a signed-out user without a connection sees
    // only "Sin cuenta".
    if (signedOut)
        out.push_back({"Sin cuenta", design::ChipTone::warn});
    else if (!online)
        out.push_back({"Sin conexión", design::ChipTone::warn});
    if (fetchedAt)
        out.push_back({"Datos de " + label(*fetchedAt, now), design::ChipTone::neutral});
    else
        out.push_back({"Sin datos en caché", design::ChipTone::neutral});
    return out;
}

} // namespace taldo::app
