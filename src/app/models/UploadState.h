#pragma once

#include "store/OutboxItem.h"
#include "store/RideRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::app {

// Where a ride's upload to the platform stands, as the results screen shows
// it. `failed`, `blocked` and `retrying` carry a text (the outbox's last
// error); `retrying` also the outbox's count of failed attempts.
struct UploadState {
    enum Kind { failed, blocked, none, queued, retrying, uploading, uploaded, local, discarded };

    Kind kind = none;
    std::string text;
    std::int64_t attempts = 0;

    // First rule that applies: a synced ride is uploaded; a ride the athlete
    // discarded is discarded (never pending upload); a live outbox item
    // decides (pending, retrying once an attempt failed, in flight, blocked,
    // failed); a ride still marked syncPending is queued; otherwise none for
    // an account, local without.
    static UploadState of(const store::RideRecord &record, const std::optional<store::OutboxItem> &item,
                          bool signedIn);

    // Whether the screen keeps polling in this state: while queued or
    // uploading, and through failed or blocked only while a retry runs.
    bool keepsPolling(bool retrying) const;

    friend bool operator==(const UploadState &, const UploadState &) = default;
};

} // namespace taldo::app
