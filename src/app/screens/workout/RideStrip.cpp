/*
 * Turns one snapshot and its program into an ordered list of metric entries. Each entry is
 * completed and then moved into the list, so the order of the pushes is the order of the result.
 * Of the five fixed entries only speed can be left out; the others stay without a value and carry
 * a note that explains the gap. Temperatures follow, as many as tempItems() yields.
 */
#include "app/screens/workout/RideStrip.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "design/Format.h"
#include "session/CockpitWords.h"
#include "session/DevicePanel.h"

namespace taldo::app {

namespace {

using session::CockpitWords;
using session::DevicePanel;

// The entry carries its unit separately, so the text must not repeat it. Repeated units go too:
// "40 g/h – 45 g/h" becomes "40 – 45". Each pass shortens the text, so the loop ends.
std::string withoutUnit(std::string text)
{
    static constexpr std::string_view unit = " g/h";
    for (auto at = text.find(unit); at != std::string::npos; at = text.find(unit))
        text.erase(at, unit.size());
    return text;
}

// The member pointers pick fat or carbohydrate, so one function serves both. Without fuel data the
// value and detail stay unset and only the note speaks.
StripMetric fuelEntry(std::string label, const std::optional<session::Fuel> &fuel, double session::Fuel::*rate,
                      double session::Fuel::*total, const std::string &note)
{
    StripMetric entry{.label = std::move(label), .unit = "g/h", .note = note};
    if (fuel) {
        entry.value = withoutUnit(design::Format::gramsPerHour((*fuel).*rate, 5));
        entry.detail = "(" + WorkoutCopy::whole((*fuel).*total) + " g)";
    }
    return entry;
}

} // namespace

std::vector<StripMetric> RideStrip::metrics(const session::Snapshot &snapshot, const core::TrainerProgram &program,
                                            const std::optional<std::string> &fuelMissingReason)
{
    std::vector<StripMetric> out;

    StripMetric average{.label = "Media del paso", .unit = "W"};
    if (snapshot.stepAvgW)
        average.value = WorkoutCopy::whole(*snapshot.stepAvgW);
    else
        average.note = "sin muestras";
    out.push_back(std::move(average));

    // A known road is enough for this entry, so it can appear without a value while no speed is
    // reported.
    if (program.road || snapshot.distance_m || snapshot.speed_ms) {
        StripMetric speed{.label = snapshot.distanceEstimated ? "Vel. est." : "Velocidad", .unit = "km/h"};
        if (snapshot.speed_ms)
            speed.value = CockpitWords::kmh(*snapshot.speed_ms);
        if (snapshot.distance_m)
            speed.detail = "(" + CockpitWords::km(*snapshot.distance_m, false) + ")";
        speed.detailDroppable = true;
        speed.info = CockpitWords::roadInfo(program.road, program.road_missing, snapshot.distanceEstimated);
        out.push_back(std::move(speed));
    }

    StripMetric wbal{.label = "W′ bal", .unit = "kJ"};
    if (snapshot.wbal) {
        // Joules to kilojoules: 14500 becomes 14.5.
        wbal.value = DevicePanel::decimal(*snapshot.wbal / 1000, 1);
        const auto &model = program.wbal_model;
        wbal.note = model && model->model == "personal"
                        ? "tu W′ κ " + DevicePanel::decimal(model->recovery_scale, 2)
                        : std::string("Skiba 2015");
    } else {
        wbal.note = "faltante: sin CP y W′";
    }
    out.push_back(std::move(wbal));

    // Both fuel entries share this note. The given reason counts only while there is no fuel data,
    // and the fixed text stands in when no reason was given.
    const std::string fuelNote =
        snapshot.fuel ? std::string("Modelo QV-7") : fuelMissingReason.value_or("faltante: sin perfil QV-7");
    out.push_back(fuelEntry("Grasa", snapshot.fuel, &session::Fuel::fat_g_h, &session::Fuel::fat_g, fuelNote));
    out.push_back(fuelEntry("CHO", snapshot.fuel, &session::Fuel::cho_g_h, &session::Fuel::cho_g, fuelNote));

    for (auto &item : CockpitWords::tempItems(snapshot.temps, snapshot.sensors))
        out.push_back({.label = std::move(item.label),
                       .value = std::move(item.value),
                       .unit = std::move(item.unit),
                       .note = std::move(item.note)});
    return out;
}

} // namespace taldo::app
