#pragma once

#include "app/support/ChipText.h"
#include "core/support/Instant.h"
#include "sync/AuthState.h"
#include "sync/SyncStatusSnapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The rules of the sync screen: which account state and network flag it
// shows (the snapshot's, else the app's), its chips and banners, when the
// blocked items may be resumed, the pull grid's columns and values.
class SyncView {
public:
    SyncView() = delete;

    static sync::AuthState shownAuth(const std::optional<sync::SyncStatusSnapshot> &snapshot,
                                     const sync::AuthState &app);
    static bool online(const std::optional<sync::SyncStatusSnapshot> &snapshot, bool reachable);
    static ChipText onlineChip(bool online);
    static std::string lockReason(std::int64_t status);
    // The banner of a locked account; none otherwise.
    static std::optional<std::string> lockBanner(const sync::AuthState &shown);
    // The header's "Sincronizar ahora": only for an account (locked too),
    // with the spinner before it while a sync runs; enabled online while
    // none runs.
    struct SyncButton {
        bool shown = false;
        bool enabled = false;
        bool spinner = false;
        friend bool operator==(const SyncButton &, const SyncButton &) = default;
    };
    static SyncButton syncButton(bool signedIn, bool syncing, bool online);
    // Blocked items, a signed-in athlete, and an account the snapshot does not show locked.
    static bool resumeShown(bool hasBlocked, const std::optional<sync::SyncStatusSnapshot> &snapshot, bool signedIn);
    static std::string emptyQueueText(bool hasSnapshot);
    static std::string pullValue(const std::optional<sync::SyncStatusSnapshot> &snapshot, std::string_view resource,
                                 core::Instant now);
    // As many columns of at least 220 points, 12 apart, as fit; at least one.
    static int pullColumns(double width);
};

} // namespace taldo::app
