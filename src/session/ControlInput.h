#pragma once

#include "core/player/PlayerState.h"
#include "core/program/ProgramStep.h"
#include "store/RideRecord.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace taldo::session {

// What the trainer does while the ride is not running.
struct PausePolicy {
    // Hold this ERG power.
    struct SafePower {
        std::int64_t watts = 0;
        friend bool operator==(const SafePower &, const SafePower &) = default;
    };
    // Send the stop command.
    struct Stop {
        friend bool operator==(const Stop &, const Stop &) = default;
    };
    // Send nothing.
    struct None {
        friend bool operator==(const None &, const None &) = default;
    };

    std::variant<SafePower, Stop, None> value = None{};

    static PausePolicy safePower(std::int64_t watts) { return {SafePower{watts}}; }
    static PausePolicy stop() { return {Stop{}}; }
    static PausePolicy none() { return {None{}}; }

    friend bool operator==(const PausePolicy &, const PausePolicy &) = default;
};

// How max-effort steps drive the trainer: `value` is the resistance level
// or the grade, in percent, that the mode uses.
struct MaxEffortMode {
    store::ControlMode mode = store::ControlMode::resistance;
    double value = 0;

    friend bool operator==(const MaxEffortMode &, const MaxEffortMode &) = default;
};

// Everything the trainer-command decision looks at, filled by the session.
struct ControlInput {
    store::ControlMode mode = store::ControlMode::erg;
    std::optional<core::ProgramStep> step{};
    core::PlayerStatus status = core::PlayerStatus::ready;
    // The player's ERG set-point and target, in W.
    std::optional<std::int64_t> setpoint{};
    std::optional<std::int64_t> target{};
    // Percent.
    double grade = 0;
    double resistance = 0;
    double simCrr = 0;
    double simCw = 0;
    MaxEffortMode maxEffort;
    bool isMaxEffortStep = false;
    PausePolicy pausePolicy;
    // Produce a command even where none would be sent otherwise.
    bool force = false;
    // Power match's correction of the ERG set-point, in W.
    std::int64_t matchOffsetW = 0;

    friend bool operator==(const ControlInput &, const ControlInput &) = default;
};

} // namespace taldo::session
