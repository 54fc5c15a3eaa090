#pragma once

#include "session/TestControl.h"
#include "store/RideRecord.h"

#include <cstddef>
#include <string>
#include <vector>

namespace taldo::app {

// A row of options of which one is drawn as chosen; each label is shown
// upper-cased. Pressing an option selects it, also the one already chosen.
struct SegmentPicker {
    std::vector<std::string> labels;
    std::size_t selected = 0;
    bool enabled = true;
    std::string accessibilityName;

    // ERG, Pendiente, Resistencia, Libre: the trainer's control mode.
    static SegmentPicker modePicker(store::ControlMode mode, bool enabled);
    static store::ControlMode modeAt(std::size_t index);
    // ERG or LIBRE: the control of a test.
    static SegmentPicker testControlPicker(session::TestControl control, bool enabled);
    static session::TestControl testControlAt(std::size_t index);

    friend bool operator==(const SegmentPicker &, const SegmentPicker &) = default;
};

} // namespace taldo::app
