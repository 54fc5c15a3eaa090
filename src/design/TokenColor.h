#pragma once

#include "design/ColorScheme.h"

#include <QColor>

#include <string>

namespace taldo::design {

// One named colour of the design vocabulary, with a value per scheme.
// `usage` documents where the token belongs; it is never drawn.
struct TokenColor {
    std::string name;
    QColor dark;
    QColor light;
    std::string usage;

    // The value to paint with under `scheme`.
    QColor color(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }

    bool operator==(const TokenColor &) const = default;
};

} // namespace taldo::design
