#include "app/models/AppModel.h"

namespace taldo::app {

bool AppModel::uploadInProgress(const store::RideRecord &record, const std::optional<store::OutboxItem> &item)
{
    if (record.state == store::RideState::syncPending)
        return true;
    if (!item)
        return false;
    switch (item->state) {
    case store::OutboxState::pending:
    case store::OutboxState::inFlight:
    case store::OutboxState::blocked:
        return true;
    case store::OutboxState::done:
    case store::OutboxState::failed:
        return false;
    }
    return false;
}

} // namespace taldo::app
