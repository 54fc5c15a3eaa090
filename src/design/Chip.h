#pragma once

#include "design/ChipTone.h"
#include "design/ColorScheme.h"

#include <QColor>

namespace taldo::design {

// The colours and paddings of the status chip.
class Chip {
public:
    Chip() = delete;

    struct Padding {
        double horizontal = 0;  // left and right
        double vertical = 0;    // above and below
        bool operator==(const Padding &) const = default;
    };

    static QColor foreground(ChipTone tone, ColorScheme scheme);
    static QColor fill(ChipTone tone, ColorScheme scheme);

    // 0.72 and 0.36 of the text size, each rounded to a whole pixel with
    // halves away from zero: 8 and 4 at size 11.
    static Padding padding(double size);
};

} // namespace taldo::design
