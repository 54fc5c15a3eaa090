/*
 * Limits the rate of commands by counting sends in a sliding window. Both offer and due end in
 * send, which records the instant and clears what was pending; nextAllowed tells the caller when
 * due is worth calling again. There is no locking, so calls must not overlap.
 */
#include "session/CommandGate.h"

#include <algorithm>

namespace taldo::session {

using ble::TrainerCommand;
using runtime::MonotonicTime;

void CommandGate::prune(MonotonicTime at)
{
    // A send exactly one second old no longer counts.
    std::erase_if(m_recent, [at](MonotonicTime sent) { return at - sent >= window; });
}

bool CommandGate::limitReached(bool ramp) const { return m_recent.size() >= (ramp ? rampLimit : limit); }

TrainerCommand CommandGate::send(TrainerCommand command, MonotonicTime at)
{
    prune(at);
    m_recent.push_back(at);
    lastSent = command;
    pending.reset();
    return command;
}

std::optional<TrainerCommand> CommandGate::offer(const std::optional<TrainerCommand> &command, bool force, bool ramp,
                                                 bool bypassRate, MonotonicTime at)
{
    if (!command)
        return std::nullopt;
    // The newest decision matches what was last sent, so an older held-back command must not go
    // out afterwards.
    if (lastSent && *command == *lastSent && !force) {
        pending.reset();
        return std::nullopt;
    }
    // A bypassing command is still recorded by send and counts against later ones.
    if (!bypassRate) {
        prune(at);
        if (limitReached(ramp)) {
            pending = command;
            return std::nullopt;
        }
    }
    return send(*command, at);
}

std::optional<TrainerCommand> CommandGate::due(bool ramp, MonotonicTime at)
{
    if (!pending)
        return std::nullopt;
    prune(at);
    if (limitReached(ramp))
        return std::nullopt;
    return send(*pending, at);
}

std::optional<MonotonicTime> CommandGate::nextAllowed(bool ramp) const
{
    const std::size_t n = ramp ? rampLimit : limit;
    if (!pending || m_recent.size() < n)
        return std::nullopt;
    // The n-th newest send must expire first: with n = 4 and sends at 0.0, 0.2, 0.4 and 0.6 s, the
    // result is 1.0 s.
    return *std::min_element(m_recent.end() - static_cast<std::ptrdiff_t>(n), m_recent.end()) + window;
}

} // namespace taldo::session
