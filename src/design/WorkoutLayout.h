#pragma once

#include "design/CockpitText.h"

#include <QSizeF>

namespace taldo::design {

// Every height and text size of the ride screen, in points, from the space
// the screen has. Rows grow with the window and stop at their floors; below
// them (`needsScroll`) the screen's figures scroll instead of shrinking, once
// its chart has given up its height. Recomputed on every layout pass: plain
// arithmetic, no allocation.
struct WorkoutLayout {
    struct Floors {
        double row1, row2, strip, chart, profile;
        constexpr double sum() const { return row1 + row2 + strip + chart + profile; }
    };
    static constexpr Floors floors{150, 100, 36, 80, 40};
    static constexpr double lineHeight = 1.3;  // as a multiple of the text size
    static constexpr double tilePadding = 24;
    static constexpr double tileGap = 6;
    static constexpr double spacing = 8;

    double row1 = 0;     // first row of tiles
    double row2 = 0;     // second row of tiles
    double strip = 0;    // metric strip
    double chart = 0;    // rolling chart
    double profile = 0;  // workout profile bar
    double big = 0;      // figure size in the first tile row
    double mid = 0;      // figure size in the second tile row
    double small = 0;    // figure size in the metric strip
    CockpitText text;
    double fixed = 0;    // header, control bar, legend and margins
    bool needsScroll = false;

    // `header` is the header's measured height, 0 while unknown: what it
    // takes beyond its one line (its chips flowing onto more) comes off the
    // rows. The text sizes never depend on it, as the header's height
    // follows them.
    static WorkoutLayout forAvailable(QSizeF available, bool fullScreen, double header = 0);

    // Height of an ordinary control bar button for the control text size.
    static double controlHeight(double controlText);
    // Height of the control bar's destructive button.
    static double dangerHeight(double controlText);
    // Height of the header on one line.
    static double headerHeight(const CockpitText &text);
    // Height of everything on the page that does not stretch.
    static double fixedHeight(const CockpitText &text, bool fullScreen);

    bool operator==(const WorkoutLayout &) const = default;
};

} // namespace taldo::design
