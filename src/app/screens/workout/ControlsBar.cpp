/*
 * Derives the whole command bar from one snapshot, and answers from the built bar which commands
 * and keys may act. make() works out the enabled states once; enabled() reads them back and
 * allows() maps each shortcut onto them, so a key and its button cannot disagree. The step texts
 * become button titles, which spoken() takes apart again for the screen reader.
 */
#include "app/screens/workout/ControlsBar.h"

#include "core/support/Rounding.h"
#include "session/DevicePanel.h"

namespace taldo::app {

namespace {
// U+2212, not the hyphen.
constexpr std::string_view minus = "−";

// A plain cast of a double beyond the int64 range is undefined behaviour, so the conversion goes
// through the saturating helper.
std::string truncated(double value) { return std::to_string(core::saturatingCast<std::int64_t>(value)); }
} // namespace

std::string ControlsBar::intensityStep(const core::LiveRules &rules) { return truncated(rules.intensity_step_pct); }

// The unit belongs to the returned text, and spoken() recognises the kind of load by it: a change
// to " %" or " niv" here must be made there too.
std::string ControlsBar::loadStep(store::ControlMode mode, const core::LiveRules &rules)
{
    switch (mode) {
    case store::ControlMode::sim:
        return session::DevicePanel::decimal(rules.grade_step_pct, 1) + " %";
    case store::ControlMode::resistance:
        return truncated(rules.resistance_step_pct) + " niv";
    case store::ControlMode::erg:
    case store::ControlMode::free:
        // Free mode gets the watt text as well, though make() keeps its load buttons disabled.
        break;
    }
    return truncated(rules.target_step_w) + " W";
}

bool ControlsBar::stepsAct(const session::Snapshot &snapshot)
{
    // Free mode passes this test; its steps are held back by the separate mode checks in make().
    return snapshot.mode != store::ControlMode::erg || snapshot.current.has_value();
}

bool ControlsBar::enabled(Command command) const
{
    // A command that is not on the bar, such as `cancel` once the player has left `ready`, matches
    // nothing here or below and counts as disabled.
    for (const auto *row : {&first, &firstTrailing, &second})
        for (const auto &entry : *row)
            if (entry.command == command)
                return entry.button.enabled;
    return fullScreen.command == command && fullScreen.button.enabled;
}

bool ControlsBar::allows(ShortcutAction action) const
{
    using A = ShortcutAction;
    switch (action) {
    case A::togglePause: return enabled(Command::toggle);
    case A::intensityUp: return enabled(Command::intensityUp);
    case A::intensityDown: return enabled(Command::intensityDown);
    case A::powerUp: return enabled(Command::loadUp);
    case A::powerDown: return enabled(Command::loadDown);
    case A::skip: return enabled(Command::skip);
    case A::extend: return enabled(Command::extend);
    case A::repeatStep: return enabled(Command::repeatStep);
    case A::lap: return enabled(Command::lap);
    case A::mode: return picker.enabled;
    case A::fullscreen: return enabled(Command::fullScreen);
    case A::finish: return enabled(Command::finish);
    case A::sidebar: return true;
    }
    // The switch has no default, so a compiler can warn when a new action is left out; such an
    // action would be refused here.
    return false;
}

std::string ControlsBar::spoken(const Entry &entry)
{
    const std::string &title = entry.button.title;
    // The step without its sign: "−10 W" is "10 W".
    const auto step = [&](std::string_view sign) {
        // Cuts by the sign's length in bytes, because U+2212 takes three in UTF-8 while "+" takes
        // one.
        return title.starts_with(sign) ? title.substr(sign.size()) : title;
    };
    // The load step names what it moves by its unit: watts the target, a
    // percent the grade, levels the resistance.
    const auto load = [&](std::string_view sign) {
        const std::string amount = step(sign);
        // For example, "−0,5 %" loses its sign, ends in " %" and is read as "Reducir la pendiente
        // 0,5 %".
        const std::string what = amount.ends_with(" %") ? "la pendiente" : amount.ends_with(" niv") ? "la resistencia"
                                                                                                  : "el objetivo";
        return what + " " + amount;
    };
    switch (entry.command) {
    case Command::intensityDown: return "Reducir la intensidad " + step(minus);
    case Command::intensityUp: return "Subir la intensidad " + step("+");
    case Command::loadDown: return "Reducir " + load(minus);
    case Command::loadUp: return "Subir " + load("+");
    default: break;
    }
    return title;
}

ControlsBar ControlsBar::make(const session::Snapshot &snapshot, bool isFinishing, bool audioOn,
                              const core::LiveRules &rules, bool isFullScreen)
{
    using core::PlayerStatus;
    using Tone = WorkoutButton::Tone;
    const PlayerStatus status = snapshot.player.status;
    // Finishing or a player that is done switches off what steers the workout. "Terminar" does not
    // depend on this flag, so a ride whose player is done can still be ended.
    const bool live = !isFinishing && status != PlayerStatus::done;
    const auto mode = snapshot.mode;

    std::string startTitle = "Iniciar";
    if (status == PlayerStatus::running)
        startTitle = "Pausar";
    else if (status == PlayerStatus::paused || status == PlayerStatus::autopaused)
        startTitle = "Reanudar";

    ControlsBar bar;
    // An autopaused ride shows "Reanudar" but disabled. Extending depends on a remaining time,
    // while skipping and repeating depend on a current step. A lap needs a running player, so it
    // is refused in a pause too.
    bar.first = {
        {Command::toggle, {startTitle, Tone::prominent, live && status != PlayerStatus::autopaused}},
        {Command::skip, {"Saltar", Tone::normal, live && snapshot.current.has_value()}},
        {Command::extend, {"+1 min", Tone::normal, live && snapshot.remaining.has_value()}},
        {Command::repeatStep, {"Repetir", Tone::normal, live && snapshot.current.has_value()}},
        {Command::lap, {"Lap", Tone::normal, !isFinishing && status == PlayerStatus::running}},
    };
    bar.firstTrailing.push_back({Command::sound, {audioOn ? "Sonido: sí" : "Sonido: no", Tone::normal, true}});
    // Cancelling is offered only while both the player and the ride are still `ready`; after that
    // the ride can only be finished from here.
    if (status == PlayerStatus::ready && snapshot.rideState == store::RideState::ready)
        bar.firstTrailing.push_back({Command::cancel, {"Cancelar", Tone::normal, !isFinishing}});
    bar.firstTrailing.push_back({Command::finish, {"Terminar", Tone::danger, !isFinishing}});

    const std::string intensity = intensityStep(rules);
    const std::string load = loadStep(mode, rules);
    // In ERG with a current step all four buttons are enabled, in sim and resistance only the load
    // pair, and in free mode none.
    const bool steps = live && stepsAct(snapshot);
    const bool erg = mode == store::ControlMode::erg;
    const bool loads = mode != store::ControlMode::free;
    bar.second = {
        {Command::intensityDown, {std::string(minus) + intensity + " %", Tone::normal, steps && erg}},
        {Command::intensityUp, {"+" + intensity + " %", Tone::normal, steps && erg}},
        {Command::loadDown, {std::string(minus) + load, Tone::normal, steps && loads}},
        {Command::loadUp, {"+" + load, Tone::normal, steps && loads}},
    };
    // A test control takes the place of the mode picker, and the maximum-effort lock applies only
    // to the latter.
    if (snapshot.testControl) {
        bar.testControl = true;
        bar.picker = SegmentPicker::testControlPicker(*snapshot.testControl, live);
    } else {
        bar.picker = SegmentPicker::modePicker(mode, live && !snapshot.maxEffortStep);
    }
    bar.fullScreen = {Command::fullScreen,
                      {isFullScreen ? "Salir de pantalla completa" : "Pantalla completa", Tone::normal, true}};
    return bar;
}

} // namespace taldo::app
