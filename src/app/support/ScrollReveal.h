#pragma once

#include "design/FocusRing.h"

namespace taldo::app {

// How far a scrolling view moves to show a part of its content, along one
// axis. Pure geometry, in the content's coordinates.
class ScrollReveal {
public:
    ScrollReveal() = delete;

    // One axis of a view: the content coordinate at the view's leading edge
    // (its contentX or contentY), the view's length, and the least and the
    // greatest position the content may take (its margins included).
    struct Axis {
        double position = 0;
        double length = 0;
        double minimum = 0;
        double maximum = 0;
    };

    // Room kept around a revealed control: the focus ring drawn outside its
    // edge, and a strip of what lies around the control, so that the ring
    // never touches the view's edge.
    static constexpr double margin = design::FocusRing::outset + 9;

    // The position that shows the span [start, end], widened by `margin` on
    // each side, with the least move: a span that fits is brought wholly
    // inside the view, a longer one made to fill it, and a view already so
    // showing it stays where it is. A move ends on a whole pixel, on the
    // span's side, and never beyond the content's bounds. Anything not
    // finite leaves the view where it is.
    static double position(const Axis &axis, double start, double end, double margin = ScrollReveal::margin);
};

} // namespace taldo::app
