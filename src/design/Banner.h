#pragma once

#include "design/ChipTone.h"
#include "design/ColorScheme.h"

#include <QColor>

namespace taldo::design {

// The message strip: its tone colours only the border.
class Banner {
public:
    Banner() = delete;

    static QColor accent(ChipTone tone, ColorScheme scheme);
};

} // namespace taldo::design
