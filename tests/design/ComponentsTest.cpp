/*
 * Pins the numbers and colours that small interface parts take from the design tokens: radii, chip
 * padding, tracking, tones, focus ring, age dot and figure-row scaling. The colour tests build
 * their expected values from Tokens and run through both schemes, so a new token colour passes
 * while a tone wired to the wrong token fails. Sizes are written as plain numbers instead and must
 * be edited along with the code. The tests share no changing state, so their order does not
 * matter.
 */
#include "design/Banner.h"
#include "design/Chip.h"
#include "design/Components.h"
#include "design/DataAgeDot.h"
#include "design/FocusRing.h"
#include "design/Tokens.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace taldo::design {
namespace {

constexpr ColorScheme schemes[] = {ColorScheme::dark, ColorScheme::light};

TEST(Components, RadiiComeFromTheScaleWithFallbacks)
{
    EXPECT_EQ(Components::cardRadius(), 8);
    EXPECT_EQ(Components::controlRadius(), 3);
    // This scale lacks both names asked for, so the caller's fallback comes back. In the last case
    // radius-m is present, and its 12 wins over the fallback of 8.
    const std::map<std::string, double> partial{{"radius-0", 0}, {"radius-pill", 999}};
    EXPECT_EQ(Components::radiusOr(partial, "radius-m", 8), 8);
    EXPECT_EQ(Components::radiusOr(partial, "radius-s", 3), 3);
    EXPECT_EQ(Components::radiusOr({{"radius-m", 12}}, "radius-m", 8), 12);
}

TEST(Components, ChipPaddingsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(Chip::padding(11), (Chip::Padding{8, 4}));   // 7.92 and 3.96
    EXPECT_EQ(Chip::padding(14), (Chip::Padding{10, 5}));  // 10.08 and 5.04
    EXPECT_EQ(Chip::padding(25), (Chip::Padding{18, 9}));  // 18.0 and 9.0
    // Tracking is kept as a fraction of the text size and has to be multiplied by it: 1.32 at size
    // 11 means a factor of 0.12.
    EXPECT_NEAR(Components::chipTracking * 11, 1.32, 1e-12);
    EXPECT_NEAR(Components::labelTracking * 11, 1.54, 1e-12);
    EXPECT_NEAR(Components::headingTracking * 32, 0.64, 1e-12);
    EXPECT_NEAR(Components::buttonTracking * Components::buttonTextSize, 1.82, 1e-12);
}

TEST(Components, ToneColoursOfChipsAndBanners)
{
    struct Row {
        ChipTone tone;
        const TokenColor &foreground;
        const TokenColor &fill;
        const TokenColor &accent;
    };
    const Row rows[] = {
        {ChipTone::neutral, Tokens::ink100(), Tokens::bg200(), Tokens::line200()},
        {ChipTone::accent, Tokens::pacifico(), Tokens::pacificoSoft(), Tokens::pacifico()},
        {ChipTone::good, Tokens::good(), Tokens::good(), Tokens::good()},
        {ChipTone::warn, Tokens::atacama(), Tokens::atacamaSoft(), Tokens::atacama()},
        {ChipTone::bad, Tokens::villarrica(), Tokens::villarricaSoft(), Tokens::villarrica()},
    };
    for (const auto scheme : schemes) {
        for (const auto &row : rows) {
            SCOPED_TRACE(row.fill.name);
            EXPECT_EQ(Chip::foreground(row.tone, scheme), row.foreground.color(scheme));
            EXPECT_EQ(Banner::accent(row.tone, scheme), row.accent.color(scheme));
            // The good tone has no soft token, so its fill is its own colour at 16 % opacity. The
            // other tones use their fill token unchanged.
            QColor fill = row.fill.color(scheme);
            if (row.tone == ChipTone::good)
                fill.setAlphaF(0.16f);
            EXPECT_EQ(Chip::fill(row.tone, scheme), fill);
        }
    }
    // QColor keeps alpha in 16 bits, so 0.16 comes back as about 0.160006 and needs a tolerance.
    // rgb() leaves alpha out, so the next check compares the colour alone.
    EXPECT_NEAR(Chip::fill(ChipTone::good, ColorScheme::dark).alphaF(), 0.16, 0.003);
    EXPECT_EQ(Chip::fill(ChipTone::good, ColorScheme::dark).rgb(), Tokens::good().dark.rgb());
}

// The ring is the selected outline's pacifico, and shows only for focus the
// keyboard brought.
TEST(Components, FocusRingColourAndWhenItShows)
{
    for (const auto scheme : schemes)
        EXPECT_EQ(FocusRing::color(scheme), Tokens::pacifico().color(scheme));
    EXPECT_EQ(FocusRing::width, 2);
    EXPECT_EQ(FocusRing::outset, 3);
    struct Row {
        Qt::FocusReason reason;
        bool shown;
    };
    const Row rows[] = {
        {Qt::TabFocusReason, true},     {Qt::BacktabFocusReason, true},      {Qt::ShortcutFocusReason, true},
        {Qt::MouseFocusReason, false},  {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
        {Qt::OtherFocusReason, false},  {Qt::MenuBarFocusReason, false},
    };
    // Each reason is also tried with false as the first argument, which must hide the ring even
    // after a Tab.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reason);
        EXPECT_EQ(FocusRing::shown(true, row.reason), row.shown);
        EXPECT_FALSE(FocusRing::shown(false, row.reason));
    }
}

TEST(Components, DataAgeDotColours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A band includes its lower limit: below 1 is good, from 1 up to just under 3 is atacama, and
    // from 3 on is ink200. A missing or NaN age shares ink200 with old data, while a negative age
    // such as -2 counts as fresh.
    const struct {
        std::optional<double> age;
        const TokenColor &token;
    } rows[] = {
        {0.999, Tokens::good()},   {1.0, Tokens::atacama()},   {2.999, Tokens::atacama()},
        {3.0, Tokens::ink200()},   {std::nullopt, Tokens::ink200()}, {-2.0, Tokens::good()},
        {nan, Tokens::ink200()},   {0.0, Tokens::good()},      {3600.0, Tokens::ink200()},
    };
    for (const auto scheme : schemes)
        for (const auto &row : rows)
            EXPECT_EQ(DataAgeDot::color(row.age, scheme), row.token.color(scheme))
                << (row.age ? std::to_string(*row.age) : "none");
}

TEST(Components, FigureRowShrinksToHalfThenStops)
{
    // The scale is the second argument over the first, held between 0.5 and 1: 80 / 100 gives 0.8,
    // while 20 / 100 would give 0.2 and stops at 0.5. 0 / 0 would be NaN, so an empty row has to
    // answer 1 without dividing.
    EXPECT_EQ(Components::fitScale(100, 200), 1.0);
    EXPECT_EQ(Components::fitScale(100, 100), 1.0);
    EXPECT_EQ(Components::fitScale(100, 80), 0.8);
    EXPECT_EQ(Components::fitScale(100, 50), 0.5);
    EXPECT_EQ(Components::fitScale(100, 20), 0.5);
    EXPECT_EQ(Components::fitScale(100, 0), 0.5);
    EXPECT_EQ(Components::fitScale(0, 0), 1.0);
    // Shrunk sizes round down so that the drawn row fits.
    EXPECT_EQ(Components::scaledSize(40, 1), 40);
    // 40 x 0.947 is 37.88, which rounding to nearest would make 38, wider than the row allows.
    // Rounding 0.5 down would give 0, so a size of 1 stays 1.
    EXPECT_EQ(Components::scaledSize(40, 0.947), 37);
    EXPECT_EQ(Components::scaledSize(40, 0.5), 20);
    EXPECT_EQ(Components::scaledSize(1, 0.5), 1);
}

} // namespace
} // namespace taldo::design
