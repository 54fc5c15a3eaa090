/*
 * Words the laps, pauses and in-ride changes of a ride record as table rows. The three row
 * builders first take one zero point from `referenceStart` and express their times against it
 * through `clockBetween`, so the tables share a time axis. Step names are looked up in the
 * record's program, and `overlayLabel` turns the kind and value of a change into a phrase.
 * Everything is computed from the record passed in, with no state between calls.
 */
#include "app/screens/results/LapsView.h"

#include "core/plan/PlanHelpers.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"
#include "design/Format.h"
#include "session/CockpitWords.h"

#include <cmath>

namespace taldo::app {

namespace {

// substr shortens its count to what is there, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
    // than the suffix, making substr throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A whole value in plain digits, any other with one decimal.
std::string valueText(double value)
{
    // 250.0 gives "250" and 2.5 gives "2.5".
    const double rounded = core::roundHalfAwayFromZero(value);
    constexpr double lo = -9223372036854775808.0;
    // The range test guards the cast, which is undefined for a double outside the 64-bit range.
    // `-lo` is 2^63, one above the largest value, hence the strict comparison. NaN fails the
    // equality and takes the decimal path.
    if (value == rounded && rounded >= lo && rounded < -lo)
        return std::to_string(static_cast<std::int64_t>(rounded));
    return core::text::fixed(value, 1);
}

std::string clockBetween(std::int64_t from, std::int64_t to)
{
    // Milliseconds in, seconds out: 1000 to 91000 gives 90 s. Converting before subtracting keeps
    // extreme timestamps from overflowing the integer type.
    return design::Format::clock((static_cast<double>(to) - static_cast<double>(from)) / 1000.0);
}

} // namespace

std::string LapsView::overlayLabel(const store::OverlayEvent &event, const std::vector<core::FitDevice> &devices)
{
    const std::string_view kind = event.kind;
    // This lookup has the first say; the wordings below apply just to kinds it gives no text for.
    if (auto primary = session::CockpitWords::primaryEvent(kind, devices))
        return *primary;
    if (kind == "control:erg")
        return "Control: ERG";
    if (kind == "control:free")
        return "Control: Libre";
    // Stays empty for an event without a value, so that the branches below can tell a missing
    // value from 0.
    const std::optional<std::string> v = event.value ? std::optional(valueText(*event.value)) : std::nullopt;
    if (startsWith(kind, "mode:")) {
        const std::string_view mode = kind.substr(5);
        if (mode == "erg")
            return "Modo ERG";
        if (mode == "sim")
            return "Modo pendiente";
        if (mode == "resistance")
            return "Modo resistencia";
        if (mode == "free")
            return "Modo libre";
        // A mode not listed above shows its own word, so a new one stays readable.
        return "Modo " + std::string(mode);
    }
    // The ending alone decides: whatever does not end in "meter" takes the second text.
    if (startsWith(kind, "powerSource:"))
        return endsWith(kind, "meter") ? "Fuente de potencia: potenciómetro" : "Fuente de potencia: revavez";
    if (startsWith(kind, "powerMatch:"))
        return endsWith(kind, "on") ? "Power Match activado" : "Power Match desactivado";
    if (kind == "intensity")
        return "Intensidad " + (v ? *v + " %" : "—");
    if (kind == "offset")
        return "Ajuste de objetivo " + (v ? *v + " W" : "—");
    if (kind == "grade")
        return "Pendiente " + (v ? *v + " %" : "—");
    if (kind == "resistance")
        return "Resistencia " + (v ? *v + " %" : "—");
    if (kind == "skip")
        return "Paso saltado";
    if (kind == "extend")
        return "Paso extendido " + (v ? *v + " s" : "");
    if (kind == "repeat")
        return "Paso repetido";
    // An unknown kind is shown raw, followed by its value if it has one, rather than being
    // dropped.
    return v ? event.kind + " " + *v : event.kind;
}

std::string_view LapsView::triggerText(core::LapTrigger trigger)
{
    switch (trigger) {
    case core::LapTrigger::time:
        return "paso";
    case core::LapTrigger::session_end:
        return "fin";
    // Leaves the switch for the shared return, so a value outside the listed ones also reads
    // "manual".
    case core::LapTrigger::manual:
        break;
    }
    return "manual";
}

std::string_view LapsView::longestTrigger()
{
    std::string_view longest;
    // The triggers are listed by hand: a new one has to be added here too, or a longer text would
    // not count towards the width. Today "manual" wins with 6 characters against 4 and 3.
    for (const auto trigger : {core::LapTrigger::manual, core::LapTrigger::time, core::LapTrigger::session_end})
        if (triggerText(trigger).size() > longest.size())
            longest = triggerText(trigger);
    return longest;
}

std::string LapsView::stepName(const core::TrainerProgram &program, std::optional<std::int64_t> index)
{
    if (!index)
        return "—";
    for (const auto &step : program.steps)
        if (step.index == *index)
            return core::PlanHelpers::stepTitle(step);
    return "—";
}

std::int64_t LapsView::referenceStart(const store::RideRecord &record)
{
    // With the fallback to the first lap, that lap starts at zero on the clock.
    if (record.startedAtMs)
        return *record.startedAtMs;
    return record.laps.empty() ? 0 : record.laps.front().start;
}

std::vector<LapsView::LapRow> LapsView::lapRows(const store::RideRecord &record)
{
    const auto ref = referenceStart(record);
    std::vector<LapRow> out;
    out.reserve(record.laps.size());
    for (std::size_t i = 0; i < record.laps.size(); ++i) {
        const auto &lap = record.laps[i];
        // The start is measured from the ride's reference, the duration from the lap's own start.
        // With a reference of 1000, a lap from 61000 to 91000 starts at 60 s and lasts 30 s. The
        // number is the position in the list plus one.
        out.push_back({std::to_string(i + 1), stepName(record.program, lap.step_index), clockBetween(ref, lap.start),
                       clockBetween(lap.start, lap.end),
                       {std::string(triggerText(lap.trigger)), design::ChipTone::neutral}});
    }
    return out;
}

std::vector<LapsView::PauseRow> LapsView::pauseRows(const store::RideRecord &record)
{
    const auto ref = referenceStart(record);
    std::vector<PauseRow> out;
    out.reserve(record.pauses.size());
    // A pause begins at `stop` and ends at `start`, where riding resumes, so its length runs from
    // `stop` to `start`.
    for (const auto &pause : record.pauses)
        out.push_back({"en " + clockBetween(ref, pause.stop), clockBetween(pause.stop, pause.start)});
    return out;
}

std::vector<LapsView::ChangeRow> LapsView::changeRows(const store::RideRecord &record)
{
    const auto ref = referenceStart(record);
    std::vector<ChangeRow> out;
    out.reserve(record.overlay.size());
    // An event without a step leaves the step cell empty, while one whose step is not in the
    // program gets "—".
    for (const auto &event : record.overlay)
        out.push_back({clockBetween(ref, event.t), overlayLabel(event, record.devices),
                       event.step ? std::optional(stepName(record.program, event.step)) : std::nullopt});
    return out;
}

} // namespace taldo::app
