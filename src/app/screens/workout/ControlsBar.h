#pragma once

#include "app/screens/workout/SegmentPicker.h"
#include "app/screens/workout/WorkoutButton.h"
#include "app/support/ShortcutAction.h"
#include "core/program/LiveRules.h"
#include "session/Snapshot.h"

#include <string>
#include <vector>

namespace taldo::app {

// The ride's command bar: titles, tones and enabled states of its two rows
// of buttons and of its picker, from the displayed snapshot, whether the ride
// host is finishing, its sound switch, the program's live rules and the
// full-screen flag. Pure: built again for every displayed snapshot.
struct ControlsBar {
    enum class Command {
        toggle,
        skip,
        extend,
        repeatStep,
        lap,
        sound,
        cancel,
        finish,
        intensityDown,
        intensityUp,
        loadDown,
        loadUp,
        fullScreen,
    };
    struct Entry {
        Command command;
        WorkoutButton button;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The first row, before and after its flexible space.
    std::vector<Entry> first;
    std::vector<Entry> firstTrailing;
    // The second row, before its flexible space; the picker and the full-screen button follow it.
    std::vector<Entry> second;
    // The test-control picker in a test with a test control, else the mode picker.
    bool testControl = false;
    SegmentPicker picker;
    Entry fullScreen;

    static ControlsBar make(const session::Snapshot &snapshot, bool isFinishing, bool audioOn,
                            const core::LiveRules &rules, bool isFullScreen);

    // Whether the intensity and load steps can act: not in ERG without a
    // current step (a free ride), whose target the session does not move.
    static bool stepsAct(const session::Snapshot &snapshot);

    // Whether the control of `command` is enabled on this bar.
    bool enabled(Command command) const;
    // Whether a key of `action` acts: exactly where the control it stands
    // for would (the mode key where the picker is enabled). The sidebar key
    // has no control on the bar and always acts.
    bool allows(ShortcutAction action) const;

    // What the reader says of an entry's button: the steps by what they
    // change ("Reducir el objetivo 10 W", "Subir la intensidad 5 %"), every
    // other button by its title as written.
    static std::string spoken(const Entry &entry);

    // The step texts of the second row: "5" and "10 W", "0,5 %" or "5 niv".
    static std::string intensityStep(const core::LiveRules &rules);
    static std::string loadStep(store::ControlMode mode, const core::LiveRules &rules);

    friend bool operator==(const ControlsBar &, const ControlsBar &) = default;
};

} // namespace taldo::app
