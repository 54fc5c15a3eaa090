#pragma once

#include "ble/TrainerCommand.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"

#include <variant>

namespace taldo::session {

// One item of a ride's queue of trainer commands.
struct CommandJob {
    // Send this command; `issued` is the instant given to the control
    // decision that chose it.
    struct Send {
        ble::TrainerCommand command;
        runtime::MonotonicTime issued;
    };
    // Completed once every job queued before it has been sent and answered.
    struct Barrier {
        runtime::Completion<> done;
    };

    std::variant<Send, Barrier> value;

    // A target power, resistance or simulation: a newer one makes it obsolete.
    bool isSetPoint() const
    {
        const auto *send = std::get_if<Send>(&value);
        return send && (send->command.is<ble::TrainerCommand::SetPower>() ||
                        send->command.is<ble::TrainerCommand::SetResistance>() ||
                        send->command.is<ble::TrainerCommand::SetSimulation>());
    }
};

} // namespace taldo::session
