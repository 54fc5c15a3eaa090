/*
 * Converts between enum values and positions in a row of labelled options, in both directions.
 */
#include "app/screens/workout/SegmentPicker.h"

#include <array>

namespace taldo::app {

namespace {
// The order must match the labels in modePicker(): position 1 is sim, labelled "Pendiente".
// Changing one without the other would select a different mode from the one drawn.
constexpr std::array modes{store::ControlMode::erg, store::ControlMode::sim, store::ControlMode::resistance,
                           store::ControlMode::free};
constexpr std::array controls{session::TestControl::erg, session::TestControl::free};

template <class T, std::size_t N>
std::size_t optionIndex(const std::array<T, N> &options, T value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (options[i] == value)
            return i;
    return 0;
}
} // namespace

SegmentPicker SegmentPicker::modePicker(store::ControlMode mode, bool enabled)
{
    return {{"ERG", "Pendiente", "Resistencia", "Libre"}, optionIndex(modes, mode), enabled, "Modo"};
}

// An index past the end gives the first mode, erg, just as optionIndex() gives 0 for an unlisted
// value.
store::ControlMode SegmentPicker::modeAt(std::size_t index) { return modes[index < modes.size() ? index : 0]; }

SegmentPicker SegmentPicker::testControlPicker(session::TestControl control, bool enabled)
{
    return {{"ERG", "LIBRE"}, optionIndex(controls, control), enabled, "Control del test"};
}

session::TestControl SegmentPicker::testControlAt(std::size_t index)
{
    return controls[index < controls.size() ? index : 0];
}

} // namespace taldo::app
