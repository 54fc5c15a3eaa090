#pragma once

#include "design/ColorScheme.h"

#include <QColor>

#include <optional>

namespace taldo::design {

// The dot beside a live value that tells how fresh it is.
class DataAgeDot {
public:
    DataAgeDot() = delete;

    // good below 1 s (negative ages too), atacama below 3 s, ink-200 from
    // 3 s on, for no age and for an age that is not a number.
    static QColor color(std::optional<double> ageSeconds, ColorScheme scheme);
};

} // namespace taldo::design
