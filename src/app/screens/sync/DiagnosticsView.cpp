/*
 * Turns raw diagnostics into the texts, tones and rows the screen shows, as static functions that
 * keep no state. contract() first sorts a health answer into a kind, and contractChip() and
 * serverHash() then read only that result. The row builders walk fixed lists of resources and
 * stages rather than the data, so the tables keep their shape and a missing value reads "—".
 */
#include "app/screens/sync/DiagnosticsView.h"

#include "core/support/Text.h"
#include "sync/PullWorker.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace taldo::app {

using design::ChipTone;
using Stage = session::LatencyMeter::Stage;

namespace {

// Shortens a hash for display: "3fa9c04d17be55aa" becomes "3fa9c04d17be". An empty hash reads
// "faltante".
std::string first12(std::string_view hash)
{
    if (hash.empty())
        return "faltante";
    return std::string(core::text::prefixCodePoints(hash, 12));
}

} // namespace

// The order of the tests matters. Without a server hash the result is offline, whatever `matches`
// holds. `matches` is an optional bool, so `!health.matches` asks whether a comparison was made,
// not how it ended. A hash "ab12" with `matches` holding false passes both tests and gives
// mismatch with "ab12".
DiagnosticsView::Contract DiagnosticsView::contract(const AppModel::Health &health)
{
    if (!health.schemaHash)
        return {ContractKind::offline, {}};
    if (!health.matches)
        return {ContractKind::noLocal, *health.schemaHash};
    return {*health.matches ? ContractKind::match : ContractKind::mismatch, *health.schemaHash};
}

ChipText DiagnosticsView::contractChip(const Contract &contract)
{
    // There is no default label, so compilers that warn about unhandled enum values can point out
    // a new kind. The offline case leaves the switch to share the final return, which gives every
    // path a value.
    switch (contract.kind) {
    case ContractKind::noLocal:
        return {"Contrato local faltante", ChipTone::warn};
    case ContractKind::match:
        return {"Contrato coincide", ChipTone::good};
    case ContractKind::mismatch:
        return {"Contrato distinto: regenera los modelos", ChipTone::bad};
    case ContractKind::checking:
        return {"Comprobando…", ChipTone::neutral};
    case ContractKind::offline:
        break;
    }
    return {"Sin conexión", ChipTone::warn};
}

std::string DiagnosticsView::serverHash(const Contract &contract)
{
    // These two kinds hold no server hash. Passing their empty string to first12() would show
    // "faltante", as if the server had answered without one.
    if (contract.kind == ContractKind::checking || contract.kind == ContractKind::offline)
        return "—";
    return first12(contract.serverHash);
}

std::string DiagnosticsView::localContract(std::string_view hash) { return first12(hash); }

std::vector<DiagnosticsView::Pair> DiagnosticsView::syncRows(const std::optional<sync::SyncStatusSnapshot> &snapshot)
{
    std::vector<Pair> rows;
    std::string network = "—", queue = "—";
    if (snapshot) {
        network = snapshot->isOnline ? "En línea" : "Sin conexión";
        // Counts everything not yet done, failed and blocked items included: five items of which
        // two are done give "3".
        queue = std::to_string(std::count_if(snapshot->pending.begin(), snapshot->pending.end(),
                                             [](const store::OutboxItem &item) {
                                                 return item.state != store::OutboxState::done;
                                             }));
    }
    rows.push_back({"Red", network});
    rows.push_back({"Cola de envíos", queue});
    // One row per resource, pulled or not. A resource absent from lastPull, or a missing snapshot,
    // leaves `at` empty and date() writes "—".
    for (const auto name : sync::PullWorker::resources) {
        std::optional<core::Instant> at;
        if (snapshot) {
            const auto found = snapshot->lastPull.find(std::string(name));
            if (found != snapshot->lastPull.end())
                at = found->second;
        }
        rows.push_back({"Última descarga · " + std::string(name), date(at)});
    }
    return rows;
}

std::string DiagnosticsView::stageLabel(Stage stage)
{
    switch (stage) {
    case Stage::uiToState:
        return "Acción → estado";
    case Stage::telemetryToSnapshot:
        return "Telemetría → snapshot";
    case Stage::snapshotToFrame:
        return "Snapshot → pantalla";
    case Stage::actionToOS:
        return "Acción → Bluetooth";
    case Stage::tickJitter:
        return "Desfase del tick";
    case Stage::droppedSamples:
        break;
    }
    return "Muestras descartadas";
}

std::string DiagnosticsView::figure(double milliseconds)
{
    return core::text::fixed1Comma(milliseconds);
}

std::vector<DiagnosticsView::LatencyRow>
DiagnosticsView::latencyRows(const std::map<Stage, session::LatencyStats> &stats)
{
    std::vector<LatencyRow> rows;
    // Walks the stages rather than the map, so a stage without statistics keeps its row, with
    // dashes and a count of "0".
    for (const Stage stage : session::LatencyMeter::allCases) {
        LatencyRow row{stageLabel(stage), "—", "—", "—", "—", "0"};
        const auto found = stats.find(stage);
        if (found != stats.end()) {
            row.n = std::to_string(found->second.count);
            // Dropped samples are a count, not a duration, so only `n` is filled: seven of them
            // give "7" and four dashes.
            if (stage != Stage::droppedSamples) {
                row.p50 = figure(found->second.p50);
                row.p95 = figure(found->second.p95);
                row.p99 = figure(found->second.p99);
                row.max = figure(found->second.max);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string DiagnosticsView::date(const std::optional<core::Instant> &date)
{
    if (!date)
        return "—";
    // Rounds down to whole milliseconds, also before 1970: 1.2345 s becomes 1234 ms and -0.0005 s
    // becomes -1 ms, where a plain cast would give 0.
    const auto ms = static_cast<qint64>(std::floor(date->unixSeconds() * 1000.0));
    // The locale is fixed, so month names stay Spanish whatever the system language. The time is
    // local, and the hour has no leading zero, as in 9:05.
    return QLocale(QLocale::Spanish)
        .toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("d MMM H:mm"))
        .toStdString();
}

DiagnosticsView::Note DiagnosticsView::logNote(bool recording, const std::optional<std::filesystem::path> &exportedTo)
{
    // Recording wins over an earlier export: its path is hidden until the ride ends, then shows
    // again.
    if (recording)
        return {"Disponible al terminar la sesión", "ink-200", false};
    if (!exportedTo)
        return {"Incluye el log de la app, el estado de sincronización y los diarios de las sesiones de las últimas "
                "24 h.",
                "ink-200", false};
    return {"Guardado en " + exportedTo->string(), "ink-100", true};
}

} // namespace taldo::app
