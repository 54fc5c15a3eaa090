/*
 * Turns a stored ride, its summary and its zone seconds into the finished texts, chips, tiles and
 * bar figures that the results screen draws. Everything is a static function of its arguments, the
 * current time included, so nothing is kept between calls and the call order is free. Summary
 * functions take the summary as a separate argument instead of reading the record's own, so the
 * tiles and the lines below them agree when the caller passes both the same one.
 */
#include "app/screens/results/ResultsView.h"

#include "app/screens/plan/FreshnessChip.h"
#include "app/screens/results/ResultFigures.h"
#include "app/support/SentenceStart.h"
#include "design/Format.h"
#include "design/Tokens.h"
#include "session/CockpitWords.h"
#include "session/DevicePanel.h"

#include <algorithm>
#include <cmath>

namespace taldo::app {

using store::RideState;

std::string ResultsView::loadKey(std::string_view athleteId, const std::optional<core::Uuid> &selected)
{
    // Without a selection the key still has a second part: athlete "a1" gives "a1.-", which
    // differs from the key of a selected ride, so selecting or going back changes it.
    return std::string(athleteId) + "." + (selected ? selected->toString() : std::string("-"));
}

ChipText ResultsView::rideStateChip(RideState state)
{
    using design::ChipTone;
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a newly added state. The states listed last share the chip returned after the switch.
    switch (state) {
    case RideState::savedLocal:
        return {"Guardada en este equipo", ChipTone::neutral};
    case RideState::syncPending:
        return {"Subida pendiente", ChipTone::accent};
    case RideState::synced:
        return {"En TALDO", ChipTone::good};
    case RideState::aborted:
        return {"Interrumpida", ChipTone::bad};
    case RideState::idle:
    case RideState::preparing:
    case RideState::ready:
    case RideState::running:
    case RideState::paused:
    case RideState::finishing:
        break;
    }
    return {"En curso", ChipTone::neutral};
}

std::string ResultsView::startLabel(const store::RideRecord &record, core::Instant now)
{
    // Must come before the dereference below: a ride that never started has no time to label.
    if (!record.startedAtMs)
        return "Sin iniciar";
    return sentenceStart(FreshnessChip::label(core::Instant::fromUnixMilliseconds(*record.startedAtMs), now));
}

ResultsView::HistoryRow ResultsView::historyRow(const store::RideRecord &record, core::Instant now)
{
    // History reads the record's own summary. Without one, both figures go to the formatter as
    // empty optionals, not as zeros.
    const auto &summary = record.summary;
    return {record.program.title,
            startLabel(record, now),
            design::Format::clock(summary ? std::optional<double>(static_cast<double>(summary->elapsed_s))
                                          : std::nullopt),
            design::Format::watts(summary ? summary->avgPowerW : std::nullopt),
            rideStateChip(record.state)};
}

std::string ResultsView::spokenRow(const HistoryRow &row)
{
    // Built from the row's finished texts, not from the record, so speech and screen can't drift
    // apart when a format changes.
    return row.title + ", " + row.start + ", " + row.time + ", " + row.power + ", " + row.chip.text;
}

std::optional<std::string> ResultsView::provenance(const store::RideRecord &record)
{
    // Tested first because the first match wins: a synced ride without local samples gets this
    // text even when it also has an activity id.
    if (record.state == RideState::synced && record.sampleCount == 0)
        return "Grabada en otro dispositivo";
    if (record.activityId)
        return "Ya está en TALDO: se conserva en este equipo hasta su purga.";
    return std::nullopt;
}

std::vector<ChipText> ResultsView::headerChips(const store::RideRecord &record, bool isMetabolicVisit)
{
    std::vector<ChipText> out{rideStateChip(record.state)};
    if (record.program.kind == "test")
        out.push_back({"test", design::ChipTone::accent});
    if (isMetabolicVisit)
        out.push_back({"QV-7", design::ChipTone::accent});
    return out;
}

bool ResultsView::estimated(const store::RideRecord &record, const std::optional<store::RideSummary> &summary)
{
    // Looks at the summary passed in, so the " est." labels and the road explanation appear
    // together for the same arguments.
    return record.program.road.has_value() && summary && summary->avgPowerW.has_value();
}

std::vector<StatTileText> ResultsView::summaryTiles(const store::RideRecord &record,
                                                    const std::optional<store::RideSummary> &summary)
{
    const std::string suffix = estimated(record, summary) ? " est." : "";
    std::optional<std::string> time, power, hr, cadence, work, distance, speed;
    // Without a summary these values stay empty, but all the tiles are still returned in the same
    // order, so the layout keeps its shape.
    if (summary) {
        time = design::Format::clock(static_cast<double>(summary->elapsed_s));
        power = figures::whole(summary->avgPowerW);
        hr = figures::whole(summary->avgHr);
        cadence = figures::whole(summary->avgCadence);
        work = figures::whole(summary->kj);
        // A distance that is missing, infinite or NaN leaves both distance and speed without a
        // value.
        if (summary->distanceM && std::isfinite(*summary->distanceM)) {
            const double metres = *summary->distanceM;
            distance = session::DevicePanel::decimal(metres / 1000.0, 1);
            // Guards the division: a ride of zero seconds keeps its distance but gets no speed.
            // The factor 3.6 turns m/s into km/h, so 30000 m in 3600 s gives 30 km/h.
            if (summary->elapsed_s > 0)
                speed = session::DevicePanel::decimal(metres / static_cast<double>(summary->elapsed_s) * 3.6, 1);
        }
    }
    // The FTP tile reads the record, not the summary, so it can hold a value when the others are
    // empty. Its note is set only when that value is missing.
    return {
        {"Tiempo", time, std::nullopt, std::nullopt},
        {"Potencia media", power, "W", std::nullopt},
        {"FC media", hr, "ppm", std::nullopt},
        {"Cadencia", cadence, "rpm", std::nullopt},
        {"Trabajo", work, "kJ", std::nullopt},
        {"Distancia" + suffix, distance, "km", std::nullopt},
        {"Vel. media" + suffix, speed, "km/h", std::nullopt},
        {"FTP usado", figures::whole(record.ftpUsedW), "W",
         record.ftpUsedW ? std::nullopt : std::optional<std::string>("faltante")},
    };
}

std::vector<std::string> ResultsView::summaryLines(const store::RideRecord &record,
                                                   const std::optional<store::RideSummary> &summary)
{
    std::vector<std::string> out;
    if (!summary)
        out.emplace_back(missingSummary);
    if (estimated(record, summary)) {
        std::string joined;
        // A space goes before each line except the first, so the whole explanation becomes one
        // entry of the result.
        for (const auto &line : session::CockpitWords::roadInfo(record.program.road, record.program.road_missing, true))
            joined += (joined.empty() ? "" : " ") + line;
        out.push_back(std::move(joined));
    }
    return out;
}

std::vector<ResultsView::ZoneRow> ResultsView::zoneRows(const std::vector<std::int64_t> &seconds,
                                                        const std::vector<core::Zone> &zones)
{
    double total = 0;
    for (auto s : seconds)
        total += static_cast<double>(s);
    // With every zone at zero seconds the sum is 0; dividing by 1 instead gives fractions of 0
    // rather than NaN. For 600, 1800 and 1200 s the total is 3600 and the second zone gets 0.5.
    total = std::max(total, 1.0);
    // The palette size is never below 3: two zones still give 3, five give 5.
    const auto of = std::max<std::int64_t>(static_cast<std::int64_t>(seconds.size()), 3);
    std::vector<ZoneRow> out;
    out.reserve(seconds.size());
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const auto position = static_cast<std::int64_t>(i) + 1;
        // Seconds decide how many rows there are. A zone beyond the end of the names falls back to
        // its 1-based position, such as "Z4", and surplus names are ignored.
        out.push_back({i < zones.size() ? zones[i].name : "Z" + std::to_string(position),
                       static_cast<double>(seconds[i]) / total,
                       design::Format::clock(static_cast<double>(seconds[i])), position, of});
    }
    return out;
}

double ResultsView::zoneBarWidth(double fraction, double areaWidth)
{
    const double width = areaWidth * fraction;
    // Keeps a sliver visible for a zone with little or no time: in an area 300 wide, 0.5 gives
    // 150, while 0.004 gives 1.2 and is raised to 2. An infinite or NaN product also becomes 2.
    return std::isfinite(width) ? std::max(2.0, width) : 2.0;
}

QColor ResultsView::zoneColor(const ZoneRow &row, design::ColorScheme scheme)
{
    // Colour follows the row's position and palette size, not its name, so renaming a zone leaves
    // its colour alone.
    return design::Tokens::zoneColor(row.index, row.of, scheme);
}

} // namespace taldo::app
