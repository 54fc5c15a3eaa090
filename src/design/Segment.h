#pragma once

#include "design/ColorScheme.h"

#include <QColor>

namespace taldo::design {

// The shared segmented choice: a well of segments, one of them chosen. The
// chosen segment is filled and outlined in the accent (pacifico-soft under
// a pacifico line, ink-000 text); the others lie flat in the well (bg-100,
// ink-100 text), which a line-200 outline closes.
class Segment {
public:
    Segment() = delete;

    static QColor fill(bool chosen, ColorScheme scheme);
    static QColor border(bool chosen, ColorScheme scheme);
    static QColor text(bool chosen, ColorScheme scheme);
    static QColor well(ColorScheme scheme);
    static QColor wellBorder(ColorScheme scheme);

    static constexpr double textSize = 13;
    static constexpr double height = 32;
    // Each side of a label, and between the well's line and its segments.
    static constexpr double padding = 12;
    static constexpr double inset = 2;
};

} // namespace taldo::design
