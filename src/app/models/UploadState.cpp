/*
 * Reduces a ride, its outbox item and the sign-in flag to one upload state, and tells whether that
 * state is worth polling.
 */
#include "app/models/UploadState.h"

namespace taldo::app {

UploadState UploadState::of(const store::RideRecord &record, const std::optional<store::OutboxItem> &item,
                            bool signedIn)
{
    using store::OutboxState;
    // The ride's own final states win over whatever the outbox item still says.
    if (record.state == store::RideState::synced)
        return {uploaded, {}};
    if (record.state == store::RideState::aborted)
        return {discarded, {}};
    if (item) {
        switch (item->state) {
        case OutboxState::pending:
            // Waiting after a failed attempt: the outbox says why.
            if (item->lastError)
                return {retrying, *item->lastError, item->attempts};
            return {queued, {}};
        case OutboxState::inFlight:
            return {uploading, {}};
        case OutboxState::blocked:
            return {blocked, item->lastError.value_or("Cuenta bloqueada")};
        case OutboxState::failed:
            return {failed, item->lastError.value_or("Error desconocido")};
        // A finished item does not settle the matter while the ride is not marked synced; the
        // ride's state below decides.
        case OutboxState::done:
            break;
        }
    }
    if (record.state == store::RideState::syncPending)
        return {queued, {}};
    return {signedIn ? none : local, {}};
}

bool UploadState::keepsPolling(bool retrying) const
{
    switch (kind) {
    case queued:
    // Qualified because the parameter of the same name hides the enumerator.
    case Kind::retrying:
    case uploading:
        return true;
    // These states do not move by themselves, so polling goes on only while a retry runs.
    case failed:
    case blocked:
        return retrying;
    case none:
    case uploaded:
    case local:
    case discarded:
        return false;
    }
    return false;
}

} // namespace taldo::app
