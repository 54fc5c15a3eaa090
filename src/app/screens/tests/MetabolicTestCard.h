#pragma once

#include "api/models/MetabolicProtocolOut.h"
#include "api/models/PlanCalendarPlanned.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The QV-7 battery as a card: its visits and the visits already planned.
class MetabolicTestCard {
public:
    MetabolicTestCard() = delete;

    static constexpr std::string_view busyKey = "metabolic";
    static constexpr std::string_view noVisits =
        "Sin visitas programadas. Programa la batería para hacerla visita a visita.";

    struct VisitRow {
        std::string name;
        std::string detail;   // "día 3 · 1:05:00"
        friend bool operator==(const VisitRow &, const VisitRow &) = default;
    };
    struct PlannedRow {
        std::string id;
        std::string text;     // "Hoy · Visita 1"
        bool enabled = true;
        friend bool operator==(const PlannedRow &, const PlannedRow &) = default;
    };

    static std::vector<VisitRow> visitRows(const api::MetabolicProtocolOut &protocol);
    // `busy` holds the keys of the operations that run.
    static std::vector<PlannedRow> plannedRows(const std::vector<api::PlanCalendarPlanned> &visits,
                                               std::string_view today, const std::set<std::string> &busy);
    static bool scheduleEnabled(bool online, const std::set<std::string> &busy)
    {
        return online && busy.count(std::string(busyKey)) == 0;
    }
};

} // namespace taldo::app
