#pragma once

#include "app/support/ChipText.h"
#include "app/screens/results/StatTileText.h"
#include "core/program/TrainerProgram.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"
#include "design/ColorScheme.h"
#include "store/RideRecord.h"

#include <QColor>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The rules of the results screen: the history rows, the detail's header and
// local summary, and the time-in-zones card.
class ResultsView {
public:
    ResultsView() = delete;

    static constexpr std::string_view title = "Resultados";
    static constexpr std::string_view emptyText = "Todavía no hay sesiones grabadas en este equipo.";
    static constexpr std::string_view emptyAction = "Ir a Entrenar";
    static constexpr std::string_view missingSummary = "Resumen faltante: la sesión no tiene muestras.";

    struct HistoryRow {
        std::string title;
        std::string start;
        std::string time;   // of the record's own summary, "—" without one
        std::string power;
        ChipText chip;
        friend bool operator==(const HistoryRow &, const HistoryRow &) = default;
    };

    struct ZoneRow {
        std::string name;
        double fraction = 0;   // of the bar area, before the 2-point minimum
        std::string time;
        std::int64_t index = 1; // 1-based zone of the palette
        std::int64_t of = 3;
        friend bool operator==(const ZoneRow &, const ZoneRow &) = default;
    };

    // The key of the screen's load: the athlete, ".", the selected ride or "-".
    static std::string loadKey(std::string_view athleteId, const std::optional<core::Uuid> &selected);

    static ChipText rideStateChip(store::RideState state);
    // "Sin iniciar", or the start's day label and time with a capital: "Hoy 07:05".
    static std::string startLabel(const store::RideRecord &record, core::Instant now);
    static HistoryRow historyRow(const store::RideRecord &record, core::Instant now);
    // The row as the screen reader says it: what it shows, in its order
    // ("Umbral 2x20, Hoy 18:05, 1:00:00, 215 W, Subida").
    static std::string spokenRow(const HistoryRow &row);

    // ---- detail header ----------------------------------------------------
    static std::optional<std::string> provenance(const store::RideRecord &record);
    // The ride-state chip, then "test" and "QV-7" where they apply.
    static std::vector<ChipText> headerChips(const store::RideRecord &record, bool isMetabolicVisit);

    // ---- local summary ----------------------------------------------------
    // The ride ran the virtual road and has an average power: distance and
    // speed are estimates.
    static bool estimated(const store::RideRecord &record, const std::optional<store::RideSummary> &summary);
    static std::vector<StatTileText> summaryTiles(const store::RideRecord &record,
                                                  const std::optional<store::RideSummary> &summary);
    // The missing-summary line and the road explanation, where they apply.
    static std::vector<std::string> summaryLines(const store::RideRecord &record,
                                                 const std::optional<store::RideSummary> &summary);

    // ---- time in zones ----------------------------------------------------
    static std::vector<ZoneRow> zoneRows(const std::vector<std::int64_t> &seconds,
                                         const std::vector<core::Zone> &zones);
    static double zoneBarWidth(double fraction, double areaWidth);
    static QColor zoneColor(const ZoneRow &row, design::ColorScheme scheme);
};

} // namespace taldo::app
