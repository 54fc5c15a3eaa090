/*
 * Computes the ride screen's sizes in one pass, keeping no state between calls. Text sizes come
 * from the window, the fixed height from those texts, the row heights from what remains, and the
 * figure sizes from the rows. Each step reads earlier results, so their order matters.
 */
#include "design/WorkoutLayout.h"

#include "core/support/Rounding.h"

#include <algorithm>

namespace taldo::design {

namespace {

// Bound first, so that a size that is not a number falls to the floor.
double clamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

// The floor goes first because std::max returns its first argument when the comparison fails, as
// it does for a NaN `x`.
double larger(double floor, double x) { return std::max(floor, x); }

} // namespace

CockpitText CockpitText::forAvailable(QSizeF available)
{
    const double w = available.width();
    const double h = available.height();
    // Only the control text also depends on width: at 1200 by 1000, 1200 / 76 is about 15.8 and
    // wins over 20.
    return CockpitText{
        .title = clamp(0.03 * h, 20, 36),
        .label = clamp(0.026 * h, 14, 32),
        .note = clamp(0.023 * h, 13, 27),
        .control = clamp(std::min(0.02 * h, w / 76), 12, 22),
        .legend = clamp(0.014 * h, 10, 16),
    };
}

double WorkoutLayout::controlHeight(double controlText) { return core::roundHalfAwayFromZero(2.2 * controlText); }

double WorkoutLayout::dangerHeight(double controlText) { return core::roundHalfAwayFromZero(2.5 * controlText); }

double WorkoutLayout::headerHeight(const CockpitText &text)
{
    return std::max(1.4 * text.title, lineHeight * text.label + 8);
}

double WorkoutLayout::fixedHeight(const CockpitText &text, bool fullScreen)
{
    const double header = headerHeight(text);
    const double controlBar = controlHeight(text.control) + dangerHeight(text.control) + 8;
    const double extra = fullScreen ? 0 : 18;
    return core::roundHalfAwayFromZero(lineHeight * text.label + header + controlBar + lineHeight * text.legend +
                                       32 + extra);
}

WorkoutLayout WorkoutLayout::forAvailable(QSizeF available, bool fullScreen, double header)
{
    WorkoutLayout layout;
    layout.text = CockpitText::forAvailable(available);
    // Bound first, so that a height that is not a number adds nothing.
    layout.fixed = fixedHeight(layout.text, fullScreen) + std::max(0.0, header - headerHeight(layout.text));

    const double rowSpace = available.height() - layout.fixed - 32;
    // Written as a negation so that a NaN height counts as needing to scroll. The floors add up to
    // 406.
    layout.needsScroll = !(rowSpace >= floors.sum());
    const double m = larger(floors.sum(), rowSpace);

    layout.row1 = larger(floors.row1, 0.36 * m);
    layout.row2 = larger(floors.row2, 0.26 * m);
    layout.strip = larger(floors.strip, 0.08 * m);
    // The five shares add up to 1. With m = 440 the strip's share is 35.2 but its floor is 36, so
    // the chart ends at 87.2 instead of 88.
    const double nominalChart = larger(floors.chart, 0.20 * m);
    layout.profile = larger(floors.profile, 0.10 * m);
    // The chart gives back what the other rows' floors took beyond their share.
    layout.chart = larger(floors.chart, nominalChart + (m - (layout.row1 + layout.row2 + layout.strip +
                                                             nominalChart + layout.profile)));

    const double tileOverhead = tilePadding + layout.text.label + 12 + lineHeight * layout.text.note;
    // Solves for the text size whose line fills what the tile's padding, label and note leave: a
    // row of 300 with an overhead of 91.9 gives about 160.
    layout.big = clamp((layout.row1 - tileOverhead) / lineHeight, 78, 260);
    layout.mid = clamp((layout.row2 - tileOverhead) / lineHeight, 32, 120);
    layout.small = clamp(std::min(layout.text.label, 0.5 * layout.strip), 16, 28);
    return layout;
}

} // namespace taldo::design
