/*
 * Covers the colours of training zones and of compliance. The seven-hue palette and the contrast
 * ratio are the base: zoneColor picks a hue, lift moves a colour until it stands out enough from
 * its background, and zoneSoft tints the panel with a hue. zoneIndexByPct and complianceColor sort
 * a percentage into bands. Two ways of counting meet here: zoneColor takes indexes from 1, while
 * zoneIndexByPct answers from 0.
 */
#include "design/Tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::design {
namespace {

// Meant for 24-bit values: the top part is not masked, so more bits would push red past 255 and
// make the colour invalid.
QColor hex(std::uint32_t v) { return QColor(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF)); }

// The channel in 8-bit units, keeping fractions.
double byte(float channel) { return double(channel) * 255.0; }

// Position 0 is zone 1, so a zone index counted from 1 is looked up at index - 1.
constexpr std::uint32_t darkHues[] = {0xA3ABB5, 0x3B8CFF, 0x4CC35A, 0xFFCC3F, 0xFF7F32, 0xFF3B2F, 0xE0144F};
constexpr std::uint32_t lightHues[] = {0x5F6B78, 0x1F6FE0, 0x21883A, 0xA87700, 0xCF5A10, 0xCC2A1E, 0x8E0F3C};

TEST(ZoneColors, PaletteOfSevenHuesWhateverTheScheme)
{
    for (const auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        // Both schemes give the same seven entries, and each entry carries its dark and its light
        // value.
        const auto hues = Tokens::zoneHues(scheme);
        ASSERT_EQ(hues.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(hues[i].name, "zone-" + std::to_string(i + 1));
            EXPECT_EQ(hues[i].dark, hex(darkHues[i]));
            EXPECT_EQ(hues[i].light, hex(lightHues[i]));
            // rfind with a start of 0 can match at the beginning and nowhere else, so a result of
            // 0 means that the text starts with Zona and the number.
            EXPECT_EQ(hues[i].usage.rfind("Zona " + std::to_string(i + 1), 0), 0u);
        }
    }
    // Shares the name, not the colour, of the fixed token.
    EXPECT_EQ(Tokens::zoneHues(ColorScheme::dark)[3].dark, hex(0xFFCC3F));
    EXPECT_EQ(Tokens::named("zone-4")->dark, hex(0x7C96FF));
}

TEST(ZoneColors, ContrastRatio)
{
    // The ratio is (L1 + 0.05) / (L2 + 0.05) with the lighter luminance on top. Black and white
    // give 1.05 / 0.05 = 21 in either order, and equal colours give 1.
    EXPECT_DOUBLE_EQ(Tokens::contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(Tokens::contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(Tokens::contrastRatio(hex(0x171B1F), hex(0x171B1F)), 1.0);
    // Two palette hues against the bg-100 and bg-200 values. The results stay above 3, the minimum
    // that most lift cases below ask for.
    EXPECT_NEAR(Tokens::contrastRatio(hex(0xE0144F), hex(0x171B1F)), 3.61, 0.005);
    EXPECT_NEAR(Tokens::contrastRatio(hex(0xE0144F), hex(0x1B2026)), 3.42, 0.005);
    EXPECT_NEAR(Tokens::contrastRatio(hex(0xA87700), hex(0xE9EBE6)), 3.30, 0.005);
    // Opacity is ignored; a colour without components counts as black.
    EXPECT_DOUBLE_EQ(Tokens::contrastRatio(QColor(255, 255, 255, 0), Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(Tokens::contrastRatio(QColor(), Qt::white), 21.0);
}

TEST(ZoneColors, LiftStepsTowardTheFartherEnd)
{
    // A ratio of 0 marks a row whose contrast is not checked.
    struct Row {
        const char *name;
        QColor color, background;
        double minimum;
        QColor expected;  // mix of color toward the target
        double ratio;
    };
    const QColor dark = hex(0x171B1F);
    // Mixes each channel in a straight line, from a at t = 0 to b at t = 1. QColor stores 16 bits
    // per channel, steps of about 0.004 in 8-bit units, hence the margin of 0.01 below.
    const auto mix = [](QColor a, QColor b, double t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t));
    };
    // The colour moves in steps of 1 % toward white or black, whichever lies farther from the
    // background, and stops at the first step that meets the minimum. White on white stops at step
    // 42, where each channel is 0.58 x 255 = 147.9. Contrast cannot pass 21, so a minimum of 22
    // runs to the end.
    const Row rows[] = {
        {"dark on itself goes white, step 33", dark, dark, 3, mix(dark, Qt::white, 0.33), 3.01},
        {"white on white goes black, step 42", Qt::white, Qt::white, 3, mix(Qt::white, Qt::black, 0.42), 3.04},
        {"unreachable minimum gives white", dark, dark, 22, Qt::white, 0},
        {"unreachable minimum gives black", Qt::white, Qt::white, 22, Qt::black, 0},
        {"enough contrast keeps the colour", hex(0xE0144F), dark, 3, hex(0xE0144F), 0},
        {"step 0 is made opaque", QColor(0xE0, 0x14, 0x4F, 40), dark, 3, hex(0xE0144F), 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QColor lifted = Tokens::lift(row.color, row.background, row.minimum);
        EXPECT_NEAR(byte(lifted.redF()), byte(row.expected.redF()), 0.01);
        EXPECT_NEAR(byte(lifted.greenF()), byte(row.expected.greenF()), 0.01);
        EXPECT_NEAR(byte(lifted.blueF()), byte(row.expected.blueF()), 0.01);
        // Contrast ignores opacity, so a translucent result would look weaker than its measured
        // ratio. The input alpha of 40 must therefore come out as 255.
        EXPECT_EQ(lifted.alpha(), 255);
        if (row.ratio > 0) {
            EXPECT_NEAR(Tokens::contrastRatio(lifted, row.background), row.ratio, 0.01);
        }
    }
    // One step less would not have been enough.
    EXPECT_LT(Tokens::contrastRatio(mix(dark, Qt::white, 0.32), dark), 3);
    EXPECT_LT(Tokens::contrastRatio(mix(Qt::white, Qt::black, 0.41), Qt::white), 3);
}

TEST(ZoneColors, ZoneColorIsThePaletteHueClamped)
{
    for (const auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        const auto &hues = scheme == ColorScheme::dark ? darkHues : lightHues;
        for (std::int64_t index = 1; index <= 7; ++index) {
            // Every hue already reaches 3:1 on both panels, so nothing is lifted.
            EXPECT_EQ(Tokens::zoneColor(index, 7, scheme).rgb(), hex(hues[index - 1]).rgb()) << index;
            // The second argument does not change the colour: five zones use the first five hues
            // and are not spread over the palette.
            EXPECT_EQ(Tokens::zoneColor(index, 5, scheme), Tokens::zoneColor(index, 7, scheme));
        }
        // An index below 1 gives the first hue, and one above 7 gives the last.
        EXPECT_EQ(Tokens::zoneColor(0, 7, scheme).rgb(), hex(hues[0]).rgb());
        EXPECT_EQ(Tokens::zoneColor(-3, 7, scheme).rgb(), hex(hues[0]).rgb());
        EXPECT_EQ(Tokens::zoneColor(9, 7, scheme).rgb(), hex(hues[6]).rgb());
        // The index has to be clamped before 1 is taken off, since the smallest 64-bit value minus
        // 1 overflows. A zone count of 0 must not matter either.
        EXPECT_EQ(Tokens::zoneColor(std::numeric_limits<std::int64_t>::min(), 0, scheme).rgb(), hex(hues[0]).rgb());
    }
}

TEST(ZoneColors, SoftColourMixesThePanelTowardTheZone)
{
    // In the dark scheme the panel 171B1F moves 30 % toward FFCC3F: red is 23 + (255 - 23) x 0.3 =
    // 92.6, green 27 + 177 x 0.3 = 80.1 and blue 31 + 32 x 0.3 = 40.6. Rounded to 93, 80 and 41,
    // that is 5D5029.
    const QColor dark = Tokens::zoneSoft(4, 7, ColorScheme::dark);
    EXPECT_NEAR(byte(dark.redF()), 92.6, 0.01);
    EXPECT_NEAR(byte(dark.greenF()), 80.1, 0.01);
    EXPECT_NEAR(byte(dark.blueF()), 40.6, 0.01);
    EXPECT_EQ(dark.rgb(), hex(0x5D5029).rgb());

    // Light: white 26 % of the way to #A87700.
    const QColor light = Tokens::zoneSoft(4, 7, ColorScheme::light);
    EXPECT_NEAR(byte(light.redF()), 255 - (255 - 0xA8) * 0.26, 0.01);
    EXPECT_NEAR(byte(light.greenF()), 255 - (255 - 0x77) * 0.26, 0.01);
    EXPECT_NEAR(byte(light.blueF()), 255 - 255 * 0.26, 0.01);
}

TEST(ZoneColors, ZoneIndexByPercentOfFtp)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A zone starts at its lower limit, at 60, 76, 90, 105 and 119, so 75.99 is still 1 and 76 is
    // 2. The last zone has no upper end. Negative values have no zone, but negative zero equals 0
    // and so lands in the first.
    const struct {
        std::optional<double> pct;
        std::optional<std::int64_t> index;
    } rows[] = {
        {std::nullopt, std::nullopt}, {nan, std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt},
        {-1, std::nullopt}, {-0.0, 0}, {0, 0}, {59.999, 0}, {60, 1}, {75.99, 1}, {76, 2}, {89.99, 2},
        {90, 3}, {104.99, 3}, {105, 4}, {118.9, 4}, {119, 5}, {500, 5},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Tokens::zoneIndexByPct(row.pct), row.index) << (row.pct ? *row.pct : -999);
}

TEST(ZoneColors, ComplianceColourByBand)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A limit belongs to the better band: 80 and 120 are good, 50 and 150 are atacama. Values
    // beyond those, negative ones included, are villarrica. Infinity counts as no value although
    // it is above 150, so it has to be caught before the bands are compared.
    const struct {
        std::optional<double> pct;
        const TokenColor &token;
    } rows[] = {
        {80, Tokens::good()},          {100, Tokens::good()},          {120, Tokens::good()},
        {79.9, Tokens::atacama()},     {50, Tokens::atacama()},        {120.1, Tokens::atacama()},
        {150, Tokens::atacama()},      {150.1, Tokens::villarrica()},  {49.9, Tokens::villarrica()},
        {-10, Tokens::villarrica()},   {std::nullopt, Tokens::ink200()}, {nan, Tokens::ink200()},
        {std::numeric_limits<double>::infinity(), Tokens::ink200()},
    };
    for (const auto &row : rows) {
        for (const auto scheme : {ColorScheme::dark, ColorScheme::light})
            EXPECT_EQ(Tokens::complianceColor(row.pct, scheme), row.token.color(scheme))
                << (row.pct ? *row.pct : -999) << " " << row.token.name;
    }
}

} // namespace
} // namespace taldo::design
