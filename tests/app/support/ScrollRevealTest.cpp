#include "app/support/ScrollReveal.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace taldo::app {
namespace {

// A view 100 long over content that may stand from 0 to 400 (500 long),
// at the position each case names; spans with a margin of 6.
TEST(ScrollReveal, LeastMoveInsideTheContent)
{
    struct Case {
        std::string what;
        double position, start, end, expected;
    };
    const std::vector<Case> cases{
        {"wholly inside: no move", 100, 120, 180, 100},
        {"inside but its margin is not: just the margin", 100, 102, 150, 96},
        {"below: its end comes to the view's end", 100, 230, 260, 166},
        {"partly below", 100, 180, 220, 126},
        {"above: its start comes to the view's start", 200, 40, 80, 34},
        {"partly above", 200, 190, 230, 184},
        {"just fits with its margins, below", 0, 200, 288, 194},
        {"longer than the view, below: its start comes to the view's start", 100, 250, 450, 244},
        {"longer than the view, above: its end comes to the view's end", 300, 0, 200, 106},
        {"longer than the view and filling it: no move", 100, 50, 300, 100},
        {"a fraction: the move ends on the span's side of the pixel", 100, 230.4, 260.2, 167},
        {"a fraction above", 200, 40.6, 80, 34},
        {"near the content's start: no further than the start", 100, 2, 30, 0},
        {"near the content's end: no further than the end", 100, 470, 498, 400},
        {"start and end given the other way round", 100, 260, 230, 166},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScrollReveal::position({c.position, 100, 0, 400}, c.start, c.end, 6), c.expected) << c.what;
}

// Bounds of other shapes: content shorter than the view, content that
// starts before zero (a list's origin, a top margin), a view that already
// stands beyond its bounds, and values that are not finite.
TEST(ScrollReveal, BoundsAndOddValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ScrollReveal::position({0, 100, 0, -40}, 70, 95, 6), 0) << "content shorter than the view";
    EXPECT_EQ(ScrollReveal::position({0, 100, -20, 300}, -18, 0, 6), -20) << "content that starts before zero";
    EXPECT_EQ(ScrollReveal::position({-30, 100, 0, 400}, 10, 40, 6), -30)
        << "a view beyond its bounds that shows the span stays there";
    EXPECT_EQ(ScrollReveal::position({450, 100, 0, 400}, 100, 140, 6), 94) << "one beyond them that must move";
    EXPECT_EQ(ScrollReveal::position({100, 100, 0, 400}, nan, 260, 6), 100);
    EXPECT_EQ(ScrollReveal::position({100, 100, 0, inf}, 230, 260, 6), 100);
    EXPECT_EQ(ScrollReveal::position({100, nan, 0, 400}, 230, 260, 6), 100);
}

TEST(ScrollReveal, TheMarginClearsTheFocusRing)
{
    EXPECT_GT(ScrollReveal::margin, design::FocusRing::outset);
    EXPECT_EQ(ScrollReveal::position({0, 100, 0, 400}, 150, 180), 180 + ScrollReveal::margin - 100);
}

} // namespace
} // namespace taldo::app
