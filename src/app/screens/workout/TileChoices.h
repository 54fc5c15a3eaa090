#pragma once

#include "session/Channel.h"
#include "session/Snapshot.h"
#include "session/TileChoice.h"

#include <map>
#include <optional>
#include <string>

namespace taldo::app {

// The source each tile shows, as the ride screen keeps it and as the
// preferences store it ("power", "cadence" or "hr" → "split" or a slot id).
struct TileChoices {
    TileChoices() = delete;

    using Map = std::map<session::Channel, session::TileChoice>;

    // Stored entries that name no channel, or hold neither "split" nor a slot id, are left out.
    static Map seed(const std::map<std::string, std::string> &stored);
    // The choice after a tap on a channel's tile; none with fewer than two sources.
    static std::optional<session::TileChoice> next(session::Channel channel, const session::Snapshot &snapshot,
                                                   const Map &choices);
};

} // namespace taldo::app
