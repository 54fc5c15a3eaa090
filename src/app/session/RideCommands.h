#pragma once

#include "session/Snapshot.h"
#include "session/TestControl.h"
#include "store/RideRecord.h"

#include <optional>
#include <variant>

namespace taldo::app {

// The choices the ride's keys make from the snapshot the athlete sees.
class RideCommands {
public:
    RideCommands() = delete;

    // What a load key changes in each control mode: watts in ERG (and before
    // the first snapshot), the grade in simulation, the resistance; nothing
    // in free mode.
    enum class Load { watts, grade, resistance };
    static std::optional<Load> load(const std::optional<session::Snapshot> &shown);

    // The mode key: a test's control toggles between ERG and free; a
    // maximal-effort step keeps its mode; otherwise the next mode of
    // erg, sim, resistance, free, and round again.
    using ModeChange = std::variant<session::TestControl, store::ControlMode>;
    static std::optional<ModeChange> nextMode(const std::optional<session::Snapshot> &shown);
};

} // namespace taldo::app
