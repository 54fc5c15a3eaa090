#pragma once

#include <QSizeF>

namespace taldo::design {

// Text sizes of the ride screen, in points. They follow the available
// height, each between a floor and a ceiling; the width only limits the
// control bar's texts.
struct CockpitText {
    double title = 0;    // header title
    double label = 0;    // the header's label line and every tile's label
    double note = 0;     // a tile's note line
    double control = 0;  // control bar texts; the button heights derive from it
    double legend = 0;   // chart legend

    static CockpitText forAvailable(QSizeF available);

    bool operator==(const CockpitText &) const = default;
};

} // namespace taldo::design
