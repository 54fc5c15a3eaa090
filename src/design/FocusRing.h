#pragma once

#include "design/ColorScheme.h"

#include <QColor>
#include <Qt>

namespace taldo::design {

// The outline a control shows while the keyboard's focus is on it: the
// design's selected outline, a pacifico line. It is drawn over the
// control's own edge, so that it takes no room and no parent clips it, or
// `outset` outside a mark whose edge is itself pacifico or letters (a
// check box, a switch, a link).
class FocusRing {
public:
    FocusRing() = delete;

    static QColor color(ColorScheme scheme);

    // Shown only for focus the keyboard brought (Tab, Shift+Tab, a
    // shortcut); a click leaves the control unmarked.
    static bool shown(bool activeFocus, Qt::FocusReason reason);

    static constexpr double width = 2;
    static constexpr double outset = 3;
};

} // namespace taldo::design
