/*
 * Formats the visits of a metabolic protocol, and those already in the plan, as rows of plain text
 * for the card.
 */
#include "app/screens/tests/MetabolicTestCard.h"

#include "core/plan/PlanHelpers.h"
#include "design/Format.h"

namespace taldo::app {

std::vector<MetabolicTestCard::VisitRow> MetabolicTestCard::visitRows(const api::MetabolicProtocolOut &protocol)
{
    std::vector<VisitRow> out;
    for (const auto &visit : protocol.visits)
        out.push_back({visit.name, "día " + std::to_string(visit.day_offset) + " · " + design::Format::clock(visit.total_s)});
    return out;
}

std::vector<MetabolicTestCard::PlannedRow> MetabolicTestCard::plannedRows(
    const std::vector<api::PlanCalendarPlanned> &visits, std::string_view today, const std::set<std::string> &busy)
{
    std::vector<PlannedRow> out;
    // A visit without a name reads "Visita". Its row is disabled while its own id is among the
    // busy keys, so other visits stay usable.
    for (const auto &visit : visits)
        out.push_back({visit.id, core::PlanHelpers::dayLabel(visit.day, today) + " · " + visit.name.value_or("Visita"),
                       busy.count(visit.id) == 0});
    return out;
}

} // namespace taldo::app
