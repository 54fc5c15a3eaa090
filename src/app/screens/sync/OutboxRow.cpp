/*
 * Works out what an outbox item's card shows and carries out its two file actions. face() is a
 * plain calculation from the item, the time and the caller's flags. exportFit() and reveal() are
 * coroutines that return a banner to show, or nothing when there is nothing to say, and take their
 * arguments by value because they are still needed after a suspension.
 */
#include "app/screens/sync/OutboxRow.h"

#include "app/models/AppModel.h"
#include "app/models/SyncModel.h"
#include "app/screens/results/ResultsView.h"
#include "app/support/CopyOver.h"
#include "app/support/FileReveal.h"
#include "sync/FileThread.h"

namespace taldo::app {

namespace fs = std::filesystem;
using design::ChipTone;

namespace {

// The error_code overload reports a path that cannot be examined as absent instead of throwing.
bool fileExists(const fs::path &path)
{
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace

std::string OutboxRow::kindTitle(store::OutboxKind kind)
{
    switch (kind) {
    case store::OutboxKind::uploadRide:
        return "Subir actividad";
    case store::OutboxKind::createPlanned:
        return "Crear sesión planificada";
    case store::OutboxKind::patchPlanned:
        return "Editar sesión planificada";
    case store::OutboxKind::deletePlanned:
        break;
    }
    return "Borrar sesión planificada";
}

ChipText OutboxRow::stateChip(store::OutboxState state)
{
    switch (state) {
    case store::OutboxState::pending:
        return {"Pendiente", ChipTone::neutral};
    case store::OutboxState::inFlight:
        return {"Enviando", ChipTone::accent};
    case store::OutboxState::blocked:
        return {"En espera", ChipTone::warn};
    case store::OutboxState::done:
        return {"Enviado", ChipTone::good};
    case store::OutboxState::failed:
        break;
    }
    return {"Error", ChipTone::bad};
}

// Names the folder, not the file: for "/a/b/x.fit" the text ends in "/a/b.".
std::string OutboxRow::notRevealed(const fs::path &fit)
{
    return "No se pudo abrir el gestor de archivos. El archivo está en " + fit.parent_path().string() + ".";
}

std::string OutboxRow::attemptsText(std::int64_t attempts)
{
    // Only exactly one is singular, so zero gives "0 intentos".
    return attempts == 1 ? "1 intento" : std::to_string(attempts) + " intentos";
}

// Leaves out items in flight, which are already being sent, and done ones.
bool OutboxRow::retryable(const store::OutboxItem &item)
{
    return item.state == store::OutboxState::pending || item.state == store::OutboxState::blocked ||
           item.state == store::OutboxState::failed;
}

OutboxRow::Face OutboxRow::face(const store::OutboxItem &item, core::Instant now, bool busy, bool canRetry,
                                const store::RideRecord *ride)
{
    Face f;
    f.title = kindTitle(item.kind);
    f.chip = stateChip(item.state);
    f.attempts = attemptsText(item.attempts);
    f.timing = SyncModel::timingLine(item, now);
    // A done item may still carry the error of an earlier attempt; it is not shown.
    if (item.lastError && item.state != store::OutboxState::done)
        f.error = item.lastError;
    // The flags build on each other, so keep this order. `canRetry` decides whether the button is
    // there, `busy` only whether it can be pressed. A failed item with both set has retryShown
    // true, retryEnabled false, and buttonLine and progress true.
    f.retryShown = retryable(item) && canRetry;
    f.retryEnabled = f.retryShown && !busy;
    f.fitShown = AppModel::fitURL(item).has_value();
    f.buttonLine = f.retryShown || f.fitShown;
    f.progress = f.buttonLine && busy;
    f.spoken = f.title;
    if (ride)
        f.spoken += ", " + ride->program.title + ", " + ResultsView::startLabel(*ride, now);
    return f;
}

QCoro::Task<std::optional<BannerLine>> OutboxRow::exportFit(fs::path fit, ChooseFile chooser)
{
    // Tested before the chooser opens, so the athlete is not asked for a place to put a file that
    // is gone.
    if (!fileExists(fit))
        co_return BannerLine{std::string(missingFit), ChipTone::bad};
    if (!chooser)
        co_return std::nullopt;
    auto choosing = chooser(SavePanel{"Exportar FIT", "Exportar", fit.filename().string(), FileFilter{"FIT (.fit)", {"fit"}}});
    const FileChoice choice = co_await std::move(choosing);
    // No path means either an error, which is shown, or a cancelled choice, which stays silent.
    if (!choice.path) {
        if (choice.error)
            co_return BannerLine{*choice.error, ChipTone::bad};
        co_return std::nullopt;
    }
    const fs::path target = *choice.path;
    auto files = std::make_shared<sync::FileThread>();
    // The work holds its own copies of both paths and returns a failure as text, copied out
    // because what() belongs to the exception and ends with the handler. An empty result means the
    // copy succeeded.
    auto copying = sync::FileThread::run(files, [fit, target]() -> std::optional<std::string> {
        try {
            copyOver(fit, target);
        } catch (const std::exception &failure) {
            return std::string(failure.what());
        }
        return std::nullopt;
    });
    const std::optional<std::string> failure = co_await std::move(copying);
    if (failure)
        co_return BannerLine{"No se pudo exportar el FIT: " + *failure, ChipTone::bad};
    co_return BannerLine{"FIT exportado a " + target.filename().string() + ".", ChipTone::good};
}

QCoro::Task<std::optional<BannerLine>> OutboxRow::reveal(fs::path fit, QDBusConnection bus)
{
    if (!fileExists(fit))
        co_return BannerLine{std::string(missingFit), ChipTone::bad};
    auto revealing = revealFile(fit, bus);
    // Success needs no banner, as the file manager is the answer; otherwise the message tells
    // where the file lies.
    if (co_await std::move(revealing))
        co_return std::nullopt;
    co_return BannerLine{notRevealed(fit), ChipTone::bad};
}

} // namespace taldo::app
