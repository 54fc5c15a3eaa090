#pragma once

#include "core/support/Instant.h"
#include "store/OutboxItem.h"
#include "sync/AuthState.h"

#include <map>
#include <string>
#include <vector>

namespace taldo::sync {

// What the interface shows of synchronisation at one read.
struct SyncStatusSnapshot {
    // Every outbox item whatever its state, in the order they were queued.
    std::vector<store::OutboxItem> pending;
    // The last-pull stamp of each resource that has one, by bare resource name.
    std::map<std::string, core::Instant> lastPull;
    bool isOnline = true;
    AuthState auth = SignedOut{};

    friend bool operator==(const SyncStatusSnapshot &, const SyncStatusSnapshot &) = default;
};

} // namespace taldo::sync
