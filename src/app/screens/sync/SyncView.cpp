/*
 * Turns sync state into what the sync screen draws, through functions that keep no state of their
 * own. A snapshot, when there is one, outranks the app's own account state and network flag. The
 * signed-in, syncing and online flags then decide the button, and the snapshot's account state
 * decides whether blocked items may be resumed.
 */
#include "app/screens/sync/SyncView.h"

#include "app/models/SyncModel.h"

#include <cmath>

namespace taldo::app {

using design::ChipTone;

sync::AuthState SyncView::shownAuth(const std::optional<sync::SyncStatusSnapshot> &snapshot,
                                    const sync::AuthState &app)
{
    return snapshot ? snapshot->auth : app;
}

bool SyncView::online(const std::optional<sync::SyncStatusSnapshot> &snapshot, bool reachable)
{
    return snapshot ? snapshot->isOnline : reachable;
}

ChipText SyncView::onlineChip(bool online)
{
    return online ? ChipText{"En línea", ChipTone::good} : ChipText{"Sin conexión", ChipTone::warn};
}

std::string SyncView::lockReason(std::int64_t status)
{
    if (status == 402)
        return "Cuenta bloqueada por facturación";
    if (status == 403)
        return "Cuenta suspendida";
    return "Cuenta bloqueada";
}

std::optional<std::string> SyncView::lockBanner(const sync::AuthState &shown)
{
    const auto *locked = std::get_if<sync::Locked>(&shown);
    if (!locked)
        return std::nullopt;
    return lockReason(locked->status) +
           ". Los envíos quedan en espera hasta que se resuelva en la web. La app sigue funcionando en local.";
}

// The enabled flag leaves the account out: an online guest gets shown false but enabled true, so
// the two have to be read together.
SyncView::SyncButton SyncView::syncButton(bool signedIn, bool syncing, bool online)
{
    return {signedIn, !syncing && online, signedIn && syncing};
}

bool SyncView::resumeShown(bool hasBlocked, const std::optional<sync::SyncStatusSnapshot> &snapshot, bool signedIn)
{
    // Without a snapshot the answer is no, and testing it first keeps the dereference valid.
    return hasBlocked && signedIn && snapshot && !std::holds_alternative<sync::Locked>(snapshot->auth);
}

std::string SyncView::emptyQueueText(bool hasSnapshot)
{
    return hasSnapshot ? "No hay envíos pendientes." : "La cola de envíos no está disponible.";
}

std::string SyncView::pullValue(const std::optional<sync::SyncStatusSnapshot> &snapshot, std::string_view resource,
                                core::Instant now)
{
    if (snapshot) {
        const auto found = snapshot->lastPull.find(std::string(resource));
        if (found != snapshot->lastPull.end())
            return SyncModel::relative(found->second, now);
    }
    return "—";
}

int SyncView::pullColumns(double width)
{
    // The negated comparison also sends NaN to one column.
    if (!(width > 0))
        return 1;
    // N columns need N * 220 + (N - 1) * 12 points, hence the 12 added to the width: 684 gives 696
    // / 232 = 3 columns, 683 only 2.
    return std::max(1, static_cast<int>(std::floor((width + 12.0) / (220.0 + 12.0))));
}

} // namespace taldo::app
