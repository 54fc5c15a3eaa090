/*
 * Builds the inline question for a `Confirm` value and tells which value follows a pressed button.
 * From `finish`, toDiscard leads to `discard`, whose bar comes from the next make(); other
 * commands lead to `none`, which has no bar.
 */
#include "app/screens/workout/ConfirmBar.h"

namespace taldo::app {

std::optional<ConfirmBar> ConfirmBar::make(Confirm confirm, bool isFinishing)
{
    using Tone = WorkoutButton::Tone;
    switch (confirm) {
    case Confirm::none:
        return std::nullopt;
    case Confirm::finish:
        return ConfirmBar{"¿Terminar la sesión?",
                          {{Command::finishAndSave, {"Terminar y guardar", Tone::danger, !isFinishing}},
                           {Command::toDiscard, {"Descartar", Tone::normal, !isFinishing}},
                           {Command::keepRiding, {"Seguir", Tone::normal, true}}}};
    case Confirm::discard:
        return ConfirmBar{"¿Descartar esta sesión? Se borran sus datos.",
                          {{Command::discard, {"Descartar", Tone::normal, !isFinishing}},
                           {Command::cancel, {"Cancelar", Tone::normal, true}}}};
    }
    return std::nullopt;
}

Confirm ConfirmBar::after(Command command)
{
    // Cancelling the discard question therefore closes the bar and does not go back to the finish
    // question.
    return command == Command::toDiscard ? Confirm::discard : Confirm::none;
}

std::optional<ConfirmBar::Command> ConfirmBar::escape() const
{
    // Looks for the command, not a position, so the buttons can be reordered freely.
    for (const Entry &entry : buttons)
        if (entry.command == Command::keepRiding || entry.command == Command::cancel)
            return entry.command;
    return std::nullopt;
}

} // namespace taldo::app
