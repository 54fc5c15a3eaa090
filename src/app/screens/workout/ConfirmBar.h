#pragma once

#include "app/screens/workout/WorkoutButton.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// Which inline question the cockpit asks before a ride ends.
enum class Confirm { none, finish, discard };

// The inline question that stands between the athlete and the end of a ride:
// save it, go on to throw it away, or keep riding. Pure.
struct ConfirmBar {
    enum class Command { finishAndSave, toDiscard, keepRiding, discard, cancel };
    struct Entry {
        Command command;
        WorkoutButton button;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    std::string question;
    std::vector<Entry> buttons;

    // Nothing for `none`. While a finish runs, neither saving nor discarding
    // can be pressed: a discard would race the finish writing the ride's file.
    static std::optional<ConfirmBar> make(Confirm confirm, bool isFinishing);
    // The question after a button: only "Descartar" on the finish question leads on.
    static Confirm after(Command command);
    // What Escape presses: the way back to riding ("Seguir", "Cancelar").
    std::optional<Command> escape() const;

    friend bool operator==(const ConfirmBar &, const ConfirmBar &) = default;
};

} // namespace taldo::app
