#pragma once

#include "store/OutboxItem.h"
#include "store/RideRecord.h"

#include <optional>
#include <string>

namespace taldo::app {

// Where a ride's upload to the platform stands, as the results screen shows
// it. Only `failed` and `blocked` carry a text (the outbox's last error).
struct UploadState {
    enum Kind { failed, blocked, none, queued, uploading, uploaded, local };

    Kind kind = none;
    std::string text;

    // First rule that applies: a synced ride is uploaded; a live outbox item
    // decides (pending, in flight, blocked, failed); a ride still marked
    // syncPending is queued; otherwise none for an account, local without.
    static UploadState of(const store::RideRecord &record, const std::optional<store::OutboxItem> &item,
                          bool signedIn);

    // Whether the screen keeps polling in this state: while queued or
    // uploading, and through failed or blocked only while a retry runs.
    bool keepsPolling(bool retrying) const;

    friend bool operator==(const UploadState &, const UploadState &) = default;
};

} // namespace taldo::app
