/*
 * Turns the snapshot on screen into the action of a load key or the mode key, keeping no state and
 * sending nothing itself. Without a snapshot both choices start from ERG.
 */
#include "app/session/RideCommands.h"

namespace taldo::app {

std::optional<RideCommands::Load> RideCommands::load(const std::optional<session::Snapshot> &shown)
{
    switch (shown ? shown->mode : store::ControlMode::erg) {
    case store::ControlMode::erg:
        return Load::watts;
    case store::ControlMode::sim:
        return Load::grade;
    case store::ControlMode::resistance:
        return Load::resistance;
    case store::ControlMode::free:
        break;
    }
    return std::nullopt;
}

std::optional<RideCommands::ModeChange> RideCommands::nextMode(const std::optional<session::Snapshot> &shown)
{
    using store::ControlMode;
    // Asked before the maximal-effort rule, so a test's control still toggles when both are set in
    // the snapshot.
    if (shown && shown->testControl)
        return *shown->testControl == session::TestControl::erg ? session::TestControl::free
                                                                 : session::TestControl::erg;
    if (shown && shown->maxEffortStep)
        return std::nullopt;
    switch (shown ? shown->mode : ControlMode::erg) {
    case ControlMode::erg:
        return ControlMode::sim;
    case ControlMode::sim:
        return ControlMode::resistance;
    case ControlMode::resistance:
        return ControlMode::free;
    // The last mode of the round leaves the switch for the return below, which closes the circle
    // at ERG.
    case ControlMode::free:
        break;
    }
    return ControlMode::erg;
}

} // namespace taldo::app
