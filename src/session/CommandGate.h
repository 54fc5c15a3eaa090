#pragma once

#include "ble/TrainerCommand.h"
#include "runtime/Clock.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace taldo::session {

// Between the decided trainer command and the sender: drops a repeat of the
// last command let through, lets at most one command through in any second
// (four during a ramp) and keeps the newest held-back command pending. A
// plain value; every instant is handed in.
class CommandGate {
public:
    static constexpr runtime::Duration window = std::chrono::seconds(1);
    static constexpr std::size_t limit = 1;
    static constexpr std::size_t rampLimit = 4;

    // The last command let through. The session clears it so that the next
    // equal command is not dropped as a repeat.
    std::optional<ble::TrainerCommand> lastSent;
    // The newest command held back by the rate limit.
    std::optional<ble::TrainerCommand> pending;

    // A freshly decided command: the command to send now, or nothing.
    std::optional<ble::TrainerCommand> offer(const std::optional<ble::TrainerCommand> &command, bool force, bool ramp,
                                             bool bypassRate, runtime::MonotonicTime at);
    // The pending command once the rate limit allows it (then recorded as sent).
    std::optional<ble::TrainerCommand> due(bool ramp, runtime::MonotonicTime at);
    // When a pending command is blocked, the instant the limit frees it. May
    // lie in the past: the list of sends is not pruned here.
    std::optional<runtime::MonotonicTime> nextAllowed(bool ramp) const;
    // Records a command as let through and returns it.
    ble::TrainerCommand send(ble::TrainerCommand command, runtime::MonotonicTime at);

    // The instants of the recent sends, oldest first.
    const std::vector<runtime::MonotonicTime> &recent() const { return m_recent; }

private:
    void prune(runtime::MonotonicTime at);
    bool limitReached(bool ramp) const;

    std::vector<runtime::MonotonicTime> m_recent;
};

} // namespace taldo::session
