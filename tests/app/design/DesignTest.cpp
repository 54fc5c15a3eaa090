/*
 * Calls Design directly from C++, without a QML scene, and checks the values it hands to the
 * components: colours by token name, schemes by theme name, figure texts, paddings and fonts. Each
 * case builds its own Design object. Arguments are often QVariants because that is how values
 * arrive from QML, so missing and mistyped ones are covered too. The last case measures real glyph
 * widths and compares the chosen size with its neighbours.
 */
#include "app/support/Design.h"
#include "design/Tokens.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using design::Tokens;

TEST(Design, TokensByNameAndScheme)
{
    Design design;
    EXPECT_EQ(design.color("glaciar", Design::Dark).value<QColor>(), Tokens::glaciar().dark);
    EXPECT_EQ(design.color("glaciar", Design::Light).value<QColor>(), Tokens::glaciar().light);
    // An alpha of 153 is 60 % of 255.
    EXPECT_EQ(design.color("overlay", Design::Light).value<QColor>().alpha(), 153);
    // Names match exactly, case included, and an unknown one gives an invalid variant, not a
    // substitute colour.
    for (const char *unknown : {"zone-6", "BG-000", ""})
        EXPECT_FALSE(design.color(unknown, Design::Dark).isValid()) << unknown;
}

TEST(Design, ThemesResolveToSchemes)
{
    Design design;
    EXPECT_EQ(design.resolvedScheme("obsidiana"), Design::Dark);
    EXPECT_EQ(design.resolvedScheme("sal"), Design::Light);
    EXPECT_EQ(design.resolvedScheme("system"), design.systemColorScheme());
    // "dark" names a scheme, not a theme, so it is treated like an unknown theme and follows the
    // system.
    EXPECT_EQ(design.resolvedScheme("dark"), design.systemColorScheme());
    EXPECT_EQ(design.scheme(), design.systemColorScheme());

    int changes = 0;
    QObject::connect(&design, &Design::schemeChanged, [&] { ++changes; });
    // Taking the opposite of the current scheme makes the first call a real change on every
    // desktop; the second call repeats it and must not signal.
    const auto other = design.scheme() == Design::Dark ? Design::Light : Design::Dark;
    design.setScheme(other);
    design.setScheme(other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(design.scheme(), other);
}

TEST(Design, FiguresAgesAndTexts)
{
    Design design;
    EXPECT_EQ(design.figureText(QVariant()), "—");
    // QML's null arrives like this and undefined as an invalid variant; both show the dash.
    EXPECT_EQ(design.figureText(QVariant::fromValue(nullptr)), "—");
    EXPECT_EQ(design.figureText(QString("245")), "245");
    EXPECT_EQ(design.figureText(QString("")), "");
    EXPECT_EQ(design.figureColor(QVariant(), Design::Dark), Tokens::ink000().dark);
    EXPECT_EQ(design.figureColor(QColor("red"), Design::Dark), QColor("red"));

    EXPECT_EQ(design.dataAgeColor(QVariant(), Design::Light), Tokens::ink200().light);
    EXPECT_EQ(design.dataAgeColor(0.5, Design::Light), Tokens::good().light);
    // The bound is exclusive: an age of exactly 1 has already left the good colour.
    EXPECT_EQ(design.dataAgeColor(1, Design::Light), Tokens::atacama().light);
    EXPECT_EQ(design.dataAgeColor(QString("soon"), Design::Light), Tokens::ink200().light);

    EXPECT_EQ(design.upper("straße ñandú"), "STRASSE ÑANDÚ");
    EXPECT_EQ(design.chipHorizontalPadding(11), 8);
    EXPECT_EQ(design.chipVerticalPadding(14), 5);
    EXPECT_EQ(design.buttonFont().pixelSize(), 13);
    // The second argument is a share of the size: 0.4 of 40 is 16, and 0.5 of 40 is 20.
    EXPECT_EQ(design.unitFont(40, 0.4).pixelSize(), 16);
    EXPECT_EQ(design.figureFont(40, 0.5).pixelSize(), 20);
}

// A mono line shrinks to the largest whole size whose glyphs fit its room,
// down to 0.7 of its size; measured, since a size taken from the ratio of
// widths can round to one as wide as the full size.
TEST(Design, AMonoLineTakesTheLargestWholeSizeThatFits)
{
    Design design;
    const QString line = QStringLiteral("próximo: Suave · 1' · 110 W");
    const auto width = [&](int pixels) {
        return QFontMetricsF(design.mono(pixels, QFont::Normal)).horizontalAdvance(line);
    };
    // A room exactly as wide as the text counts as fitting, and the 14.1 asked for gives 14 as the
    // largest whole size.
    EXPECT_EQ(design.monoFitSize(line, 14.1, 0.7, width(14), QFont::Normal), 14);
    // 0.7 of 14.1 is 9.87, which makes 10 the smallest size.
    EXPECT_EQ(design.monoFitSize(line, 14.1, 0.7, 0, QFont::Normal), 10) << "none fits: the smallest";
    // Sweeps from less than the smallest size needs to more than the largest needs, so both limits
    // are met.
    for (qreal room = width(10) - 4; room < width(14) + 4; room += 1) {
        const int pixels = static_cast<int>(design.monoFitSize(line, 14.1, 0.7, room, QFont::Normal));
        ASSERT_GE(pixels, 10);
        ASSERT_LE(pixels, 14);
        // Together the two checks say "largest that fits": the chosen size fits and the next one
        // does not. Size 10 may overflow, and above 14 there is nothing to try.
        EXPECT_TRUE(pixels == 10 || width(pixels) <= room) << pixels << " px in " << room;
        EXPECT_TRUE(pixels == 14 || width(pixels + 1) > room) << pixels + 1 << " px in " << room;
    }
}

} // namespace
} // namespace taldo::app
