/*
 * Builds the tile for the current step: its title, a clock or a word as the figure, and a note
 * naming the next step. The spoken name is put together last, from the finished title, figure and
 * note.
 */
#include "app/screens/cockpit/StepTile.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "design/Format.h"

namespace taldo::app {

StepTile StepTile::make(const session::Snapshot &s, std::int64_t stepsCount, double size,
                        const design::CockpitText &text, design::ColorScheme scheme)
{
    StepTile out;
    const bool done = s.player.status == core::PlayerStatus::done;
    // Extra time means the program has steps, none is current and the player is not done. With a
    // step count of 0 it is a free ride instead.
    const bool extra = !s.current && stepsCount > 0 && !done;
    std::string title = extra ? "Paso · Extra" : !s.current ? "Paso" : "Paso · " + WorkoutCopy::stepTitle(*s.current);
    out.frame = WorkoutTile::make({.title = title}, scheme);
    const auto elapsed = static_cast<double>(s.player.stepElapsed);
    // A step with a known remainder counts down; an open step and extra time count up from the
    // elapsed seconds. With no clock to show, the word is "Fin" or "Libre", at full size rather
    // than 0.9.
    if (s.current && s.remaining)
        out.figure = MonoFigure::make(design::Format::clock(static_cast<double>(*s.remaining)), "resta", size * 0.9,
                                      std::nullopt);
    else if (s.current)
        out.figure = MonoFigure::make(design::Format::clock(elapsed), "en paso", size * 0.9, std::nullopt);
    else if (extra)
        out.figure = MonoFigure::make(design::Format::clock(elapsed), "extra", size * 0.9, std::nullopt);
    else
        out.figure = MonoFigure::make(std::string(done ? "Fin" : "Libre"), std::nullopt, size, std::nullopt);
    // Without a next step the note stays and reads "próximo: —".
    const std::string next =
        s.next ? WorkoutCopy::stepTitle(*s.next) + " · " + WorkoutCopy::stepLabel(*s.next) : std::string("—");
    out.note = TileNote::make("próximo: " + next, text.note, std::nullopt, std::nullopt, scheme);
    // The tile has room under its figure: the next step is read whole on a
    // second line rather than cut in a narrow column.
    out.note.maximumLines = 2;
    out.accessibleName = QString::fromStdString(title) + QStringLiteral(": ") + out.figure.spokenText();
    if (out.note.shown)
        out.accessibleName += QStringLiteral(", ") + out.note.line();
    return out;
}

} // namespace taldo::app
