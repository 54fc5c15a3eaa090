/*
 * Follows the workout layout from an available size to text sizes, a fixed height and five row
 * heights. Text sizes come from the available size and set the header height; what the fixed part
 * and the gaps leave is shared among the rows. When that space falls below the sum of the floors,
 * the layout asks to scroll instead of shrinking further. The expected numbers are literals, so a
 * change to a share or a floor has to be carried into the tables.
 */
#include "design/WorkoutLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::design {
namespace {

// Shares such as 0.36 have no exact binary form, so results are compared within this margin.
constexpr double exact = 1e-9;

struct Expected {
    const char *name;
    QSizeF available;
    bool fullScreen;
    CockpitText text;
    double fixed;
    double rows[5];  // row1, row2, strip, chart, profile
    double big, mid, small;
    bool needsScroll;
};

TEST(WorkoutLayout, PageMetricsBySize)
{
    // At 1280 x 800 the rows share 800 - 210 - 32 = 558, split 36, 26, 8, 20 and 10 %, so row1 is
    // 200.88. Above its floor of 12, control text is the smaller of 2 % of the height and width /
    // 76: at 1024 x 680 that is 13.47, not 13.6. When scrolling, shares are taken of 406, the sum
    // of the floors: row2 gets 0.26 x 406 = 105.56.
    const Expected cases[] = {
        {"window 1280x800", {1280, 800}, false, {24, 20.8, 18.4, 16, 11.2}, 210,
         {200.88, 145.08, 44.64, 111.6, 55.8}, 92.4308, 49.5077, 20.8, false},
        {"window 1024x680, the width sets the control text", {1024, 680}, false,
         {20.4, 17.68, 15.64, 1024.0 / 76, 10}, 189, {165.24, 119.34, 36.72, 91.8, 45.9}, 78, 34.8677, 17.68,
         false},
        {"full screen 1920x1080", {1920, 1080}, true, {32.4, 28.08, 24.84, 21.6, 15.12}, 244,
         {289.44, 209.04, 64.32, 160.8, 80.4}, 148.5138, 86.6677, 28, false},
        {"window 800x500 scrolls at the floors", {800, 500}, false, {20, 14, 13, 12, 10}, 173,
         {150, 105.56, 36, 80, 40.6}, 78, 32, 16, true},
        {"zero size scrolls at the floors", {0, 0}, false, {20, 14, 13, 12, 10}, 173,
         {150, 105.56, 36, 80, 40.6}, 78, 32, 16, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = WorkoutLayout::forAvailable(c.available, c.fullScreen);
        EXPECT_NEAR(layout.text.title, c.text.title, exact);
        EXPECT_NEAR(layout.text.label, c.text.label, exact);
        EXPECT_NEAR(layout.text.note, c.text.note, exact);
        EXPECT_NEAR(layout.text.control, c.text.control, exact);
        EXPECT_NEAR(layout.text.legend, c.text.legend, exact);
        // The text follows from the size alone, whatever the full-screen flag says.
        EXPECT_EQ(layout.text, CockpitText::forAvailable(c.available));
        EXPECT_EQ(layout.fixed, c.fixed);
        EXPECT_NEAR(layout.row1, c.rows[0], exact);
        EXPECT_NEAR(layout.row2, c.rows[1], exact);
        EXPECT_NEAR(layout.strip, c.rows[2], exact);
        EXPECT_NEAR(layout.chart, c.rows[3], exact);
        EXPECT_NEAR(layout.profile, c.rows[4], exact);
        // These expected values are written to four decimals, so the margin is half a unit of the
        // last one.
        EXPECT_NEAR(layout.big, c.big, 5e-5);
        EXPECT_NEAR(layout.mid, c.mid, 5e-5);
        EXPECT_NEAR(layout.small, c.small, exact);
        EXPECT_EQ(layout.needsScroll, c.needsScroll);
        EXPECT_EQ(layout.spacing, 8);
    }
}

TEST(WorkoutLayout, RowsFillTheRowSpaceWhenNothingScrolls)
{
    for (const QSizeF size : {QSizeF(1280, 800), QSizeF(1024, 680), QSizeF(3840, 2160)}) {
        const auto layout = WorkoutLayout::forAvailable(size, false);
        // Five rows have four gaps of 8 between them, which makes the 32.
        const double rowSpace = size.height() - layout.fixed - 32;
        EXPECT_NEAR(layout.row1 + layout.row2 + layout.strip + layout.chart + layout.profile, rowSpace, 1e-9);
    }
}

// A header whose chips flow onto a second line takes what it needs beyond
// its one line off the rows; the text sizes stay, and a header within its
// line, or of no known height, changes nothing.
TEST(WorkoutLayout, AHeaderOnMoreLinesTakesItsExtraFromTheRows)
{
    const auto rows = [](const WorkoutLayout &l) { return l.row1 + l.row2 + l.strip + l.chart + l.profile; };
    for (const QSizeF size : {QSizeF(1280, 800), QSizeF(1024, 680)}) {
        const auto one = WorkoutLayout::forAvailable(size, false);
        const double line = WorkoutLayout::headerHeight(one.text);
        // Extra height counts from the one-line height upward, so 3 less changes nothing. NaN has
        // to be ignored too, because adding it would turn the fixed height into NaN.
        EXPECT_EQ(WorkoutLayout::forAvailable(size, false, line - 3), one);
        EXPECT_EQ(WorkoutLayout::forAvailable(size, false, std::numeric_limits<double>::quiet_NaN()), one);
        const auto two = WorkoutLayout::forAvailable(size, false, line + 30);
        EXPECT_EQ(two.text, one.text);
        EXPECT_EQ(two.fixed, one.fixed + 30);
        EXPECT_FALSE(two.needsScroll);
        // At 1024 x 680 the rows get 459 - 30 = 429, where the strip's 8 % is 34.32 and is raised
        // to 36. Another row has to give up that 1.68 for the total to hold.
        EXPECT_NEAR(rows(two), rows(one) - 30, 1e-9);
    }
}

TEST(WorkoutLayout, FullScreenOnlyDropsTheWindowExtra)
{
    for (const QSizeF size : {QSizeF(1280, 800), QSizeF(800, 500), QSizeF(1920, 1080)}) {
        const auto window = WorkoutLayout::forAvailable(size, false);
        const auto full = WorkoutLayout::forAvailable(size, true);
        EXPECT_EQ(window.fixed - full.fixed, 18);
        EXPECT_EQ(window.text, full.text);
    }
}

TEST(WorkoutLayout, RowSpaceExactlyAtTheFloorsDoesNotScroll)
{
    const QSizeF size(1280, 617);
    const auto layout = WorkoutLayout::forAvailable(size, false);
    // The fixed height is 179 here, and 617 - 179 - 32 = 406. This premise is checked first,
    // because the next line tests the exact limit: space equal to the floors still fits.
    ASSERT_EQ(size.height() - layout.fixed - 32, WorkoutLayout::floors.sum());
    EXPECT_FALSE(layout.needsScroll);
    EXPECT_EQ(layout.row1, 150);  // 0.36 x 406 = 146.16 is below the floor

    const auto tighter = WorkoutLayout::forAvailable(QSizeF(1280, 616), false);
    EXPECT_TRUE(tighter.needsScroll);
}

TEST(WorkoutLayout, ControlHeightsRoundHalvesUp)
{
    EXPECT_EQ(WorkoutLayout::floors.sum(), 406);
    EXPECT_EQ(WorkoutLayout::controlHeight(16), 35);
    EXPECT_EQ(WorkoutLayout::dangerHeight(16), 40);
    // The danger heights fit 2.5 times the text size: 13 gives 32.5, and the half goes up to 33.
    EXPECT_EQ(WorkoutLayout::dangerHeight(13), 33);
    EXPECT_EQ(WorkoutLayout::controlHeight(12), 26);
}

TEST(WorkoutLayout, SizeThatIsNotANumberLaysOutAtTheFloors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ordered comparisons with NaN are false, so whether a minimum or maximum drops it depends on
    // the order of its arguments. A NaN left in a field compared as a double would fail here, as
    // it does not equal itself.
    EXPECT_EQ(WorkoutLayout::forAvailable(QSizeF(nan, nan), false),
              WorkoutLayout::forAvailable(QSizeF(0, 0), false));
}

} // namespace
} // namespace taldo::design
