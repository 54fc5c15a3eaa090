/*
 * Turns the home screen's data into the Spanish texts, chips, tiles and visibility flags that it
 * shows. The methods hold no state and are handed today's date and the current instant, so they
 * can be called in any order. A figure that is absent travels as an empty optional as far as the
 * tile, so it is not mistaken for a measured zero. Several methods read the same inputs and have
 * to agree: the program flags decide the planned chips, the note and the open button, and the
 * week's percentage and its chip make the same choice.
 */
#include "app/screens/home/HomeView.h"

#include "app/screens/plan/FreshnessChip.h"
#include "app/support/WholeNumber.h"
#include "app/support/SentenceStart.h"
#include "core/plan/PlanHelpers.h"
#include "core/program/LiveRules.h"
#include "core/support/Text.h"
#include "design/Format.h"
#include "session/DevicePanel.h"


namespace taldo::app {

using design::ChipTone;

namespace {

// Keeps an absent figure absent instead of formatting it as "0"; the tiles below depend on this to
// tell "no data" from a real zero.
std::optional<std::string> whole(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return wholeNumber(*value);
}


} // namespace

std::string HomeView::greeting(const std::optional<std::string> &name)
{
    if (!name)
        return "Hola";
    std::string first;
    // Looks for the first run of characters between spaces, so leading spaces are passed over. For
    // "  Ana López" the passes at 0 and 1 find an empty run and step on, and the pass at 2 finds
    // the space at 5 and takes "Ana".
    for (std::size_t i = 0; i < name->size();) {
        const std::size_t space = name->find(' ', i);
        const std::size_t end = space == std::string::npos ? name->size() : space;
        if (end > i) {
            first = name->substr(i, end - i);
            break;
        }
        i = end + 1;
    }
    // A name made only of spaces leaves `first` empty, and the name is then used as it stands.
    return "Hola, " + (first.empty() ? *name : first);
}

std::string HomeView::dateLine(const std::string &today) { return sentenceStart(core::PlanHelpers::shortDate(today)); }

std::optional<ChipText> HomeView::headerChip(bool signedOut, bool online)
{
    // Being signed out is tested first because only one chip fits the result: signed out and
    // offline together give "Sin cuenta".
    if (signedOut)
        return ChipText{"Sin cuenta", ChipTone::warn};
    if (!online)
        return ChipText{"Sin conexión", ChipTone::warn};
    return std::nullopt;
}

std::string HomeView::todayLabel(const std::optional<api::TrainerSessionOut> &session, const std::string &today)
{
    // The test for a session comes before its date is read. No session at all gives the same label
    // as one on another day.
    return session && session->date == today ? "Revavez hoy" : "Próxima sesión";
}

std::optional<ChipText> HomeView::freshnessChip(const std::optional<core::Instant> &fetchedAt, core::Instant now)
{
    // Before the first fetch there is no age to tell, so the chip is left out altogether.
    if (!fetchedAt)
        return std::nullopt;
    return ChipText{"Datos de " + FreshnessChip::label(*fetchedAt, now), ChipTone::neutral};
}

std::string HomeView::noSessionText(bool sessionsCached)
{
    return sessionsCached ? "No hay sesiones estructuradas próximas en tu plan."
                          : "Sin sesiones en caché. Conéctate con tu cuenta TALDO para descargar tu plan.";
}

// Only an absent name is replaced; a name that is present but empty is returned as it is.
std::string HomeView::title(const api::TrainerSessionOut &session) { return session.name.value_or("Sesión sin nombre"); }

// The chips come out in the order they are pushed, the day first. The two program flags describe
// three cases: `hasProgram` when it is held, `programMissing` when it is not held and there is no
// connection to fetch it, and neither when it will be downloaded on opening, which adds no chip.
std::vector<ChipText> HomeView::plannedChips(const api::TrainerSessionOut &session, const std::string &today,
                                             bool hasProgram, bool programMissing)
{
    std::vector<ChipText> chips{{core::PlanHelpers::dayLabel(session.date, today), ChipTone::accent}};
    if (session.key)
        chips.push_back({"Clave", ChipTone::accent});
    if (session.source == "tp")
        chips.push_back({"TP", ChipTone::neutral});
    if (hasProgram)
        chips.push_back({"sin conexión", ChipTone::good});
    if (programMissing)
        chips.push_back({"Sin descargar", ChipTone::warn});
    return chips;
}

std::vector<StatTileText> HomeView::plannedTiles(const api::TrainerSessionOut &session,
                                                 const std::optional<core::TrainerProgram> &program)
{
    // The program's own total wins over the session's duration, which fills in while there is no
    // program or the program has no total.
    std::optional<double> duration = program && program->total_s ? program->total_s : session.duration_s;
    // Tiles are kept when their value is absent, so the card has the same three in the same places
    // before and after the download. The FTP caption depends on the program alone: a program
    // without an FTP shows an empty value and no caption.
    return {
        {"Duración", duration ? std::optional(design::Format::clock(duration)) : std::nullopt, std::nullopt,
         std::nullopt},
        {"TSS", whole(session.target_tss), std::nullopt, std::nullopt},
        {"FTP usado", program ? whole(program->ftp_used_w) : std::nullopt, "W",
         program ? std::nullopt : std::optional<std::string>("faltante hasta descargar")},
    };
}

std::optional<std::string> HomeView::programNote(bool hasProgram, bool programMissing)
{
    // A held program settles it, whatever `programMissing` says.
    if (hasProgram)
        return std::nullopt;
    return programMissing ? "El programa no está descargado y no hay conexión: faltante."
                          : "El programa se descargará al abrir.";
}

// A program that is merely not downloaded yet does not block the button, since opening is what
// downloads it; only one that cannot be had does.
bool HomeView::openEnabled(bool busy, bool programMissing) { return !busy && !programMissing; }

HomeView::TodayParts HomeView::todayParts(Body body, bool hasProgram, bool riddenHere)
{
    const bool planned = body == Body::planned;
    // The values are matched to the fields of TodayParts by position, and all are bool, so a
    // swapped pair would still compile. A planned session without its program gives {false, true,
    // true, false, true, false}: session, open and programNote. `riddenHere` counts only for a
    // session done.
    return {body == Body::none, body != Body::none, planned, planned && hasProgram, planned && !hasProgram,
            body == Body::done && riddenHere};
}

std::vector<ChipText> HomeView::doneChips(const api::TrainerSessionOut &session, const std::optional<ChipText> &upload)
{
    std::vector<ChipText> chips{{"Hecha", ChipTone::good}};
    // The upload state goes right after "Hecha", ahead of the chips that describe the session
    // itself.
    if (upload)
        chips.push_back(*upload);
    if (session.key)
        chips.push_back({"Clave", ChipTone::accent});
    if (session.source == "tp")
        chips.push_back({"TP", ChipTone::neutral});
    return chips;
}

std::vector<StatTileText> HomeView::doneTiles(const api::TrainerSessionOut &session,
                                              const std::optional<store::RideSummary> &summary)
{
    // The recorded ride's elapsed time is preferred; the duration in the session's `done` data is
    // used only without a recorded summary.
    std::optional<double> duration;
    if (summary)
        duration = static_cast<double>(summary->elapsed_s);
    else if (session.done)
        duration = session.done->duration_s;
    // These four tiles are always present, and the last three take their value only from the
    // recorded summary, so a session without one shows them empty.
    std::vector<StatTileText> tiles{
        {"Duración", duration ? std::optional(design::Format::clock(duration)) : std::nullopt, std::nullopt,
         std::nullopt},
        {"Potencia media", summary ? whole(summary->avgPowerW) : std::nullopt, "W", std::nullopt},
        {"Trabajo", summary ? whole(summary->kj) : std::nullopt, "kJ", std::nullopt},
        {"FC media", summary ? whole(summary->avgHr) : std::nullopt, "ppm", std::nullopt},
    };
    // TSS and NP come from the session's `done` data and, unlike the tiles above, are added only
    // when there is a value. The result has four to six tiles.
    if (session.done && session.done->tss)
        tiles.push_back({"TSS", whole(session.done->tss), std::nullopt, std::nullopt});
    if (session.done && session.done->np_w)
        tiles.push_back({"NP", whole(session.done->np_w), "W", std::nullopt});
    return tiles;
}

WorkoutLaunch HomeView::freeRide(const std::string &today)
{
    // No session stands behind a free ride, so the program is made here, with its zone models set
    // to "manual".
    core::TrainerProgram program;
    program.kind = "free";
    program.title = "Rodaje libre";
    program.on = today;
    program.rules = core::LiveRules::defaults().dictionary();
    program.power_zones_model = "manual";
    program.hr_zones_model = "manual";
    return WorkoutLaunch{std::move(program), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt};
}

std::optional<double> HomeView::weekPct(const api::PlanWeek &week) { return week.tss_pct ? week.tss_pct : week.duration_pct; }

std::string HomeView::weekChip(const std::optional<api::PlanWeek> &week)
{
    // Must make the same choice as weekPct, or the chip would name a different measure from the
    // percentage beside it. Without a week it falls back to "Duración".
    return week && week->tss_pct ? "TSS" : "Duración";
}

std::string HomeView::sessionsLine(const api::PlanWeek &week)
{
    return std::to_string(week.done_sessions) + " de " + std::to_string(week.planned_sessions) + " sesiones · " +
           design::Format::clock(week.done_duration_s) + " de " + design::Format::clock(week.planned_duration_s);
}

std::optional<std::string> HomeView::tssLine(const api::PlanWeek &week)
{
    // Both figures are needed: with only one of them the whole line is dropped rather than shown
    // half filled.
    if (!week.done_tss || !week.planned_tss)
        return std::nullopt;
    return "TSS " + wholeNumber(*week.done_tss) + " de " + wholeNumber(*week.planned_tss);
}

std::string HomeView::lastPullText(const std::optional<core::Instant> &lastPull, core::Instant now)
{
    // The dash fills the place of a pull that has not happened, where freshnessChip would return
    // nothing.
    return lastPull ? FreshnessChip::label(*lastPull, now) : "—";
}

HomeView::DeviceRow HomeView::deviceRow(const HomeDevice &device)
{
    // The battery level is passed on only while the device is connected, so a remembered device
    // shows none even if a level is still held for it. Values follow the field order of DeviceRow.
    return {device.device.id.toString(), device.device.name, session::DevicePanel::label(device.device.slot),
            device.connected ? device.battery : std::nullopt,
            device.connected ? ChipText{"Conectado", ChipTone::good} : ChipText{"Recordado", ChipTone::neutral}};
}

std::string HomeView::metabolicChip(const api::MetabolicProfileOut &profile)
{
    return profile.origin + " · " + core::PlanHelpers::shortDate(profile.tested_on);
}

std::vector<StatTileText> HomeView::metabolicTiles(const api::MetabolicProfileOut &profile)
{
    // VLamax gets a second decimal because its usual values lie below 1, where one decimal would
    // hide real differences. The fourth value of a tile carries the related figure: W/kg for the
    // threshold, MFO for Fatmax.
    return {
        {"VO₂max", core::text::fixed(profile.vo2max, 1), "ml/kg/min", std::nullopt},
        {"VLamax", core::text::fixed(profile.vlamax, 2), "mmol/l/s", std::nullopt},
        {"Umbral", wholeNumber(profile.threshold_w), "W", core::text::fixed(profile.threshold_w_kg, 1) + " W/kg"},
        {"Fatmax", wholeNumber(profile.fatmax_w), "W", "MFO " + wholeNumber(profile.mfo_g_h) + " g/h"},
    };
}

std::string HomeView::metabolicEmpty(const std::optional<std::string> &note)
{
    return note.value_or("Sin perfil metabólico: haz la batería QV-7 desde Plan › Tests.");
}

} // namespace taldo::app
