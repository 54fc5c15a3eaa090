#include "app/support/Design.h"
#include "design/Tokens.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using design::Tokens;

TEST(Design, TokensByNameAndScheme)
{
    Design design;
    EXPECT_EQ(design.color("glaciar", Design::Dark).value<QColor>(), Tokens::glaciar().dark);
    EXPECT_EQ(design.color("glaciar", Design::Light).value<QColor>(), Tokens::glaciar().light);
    EXPECT_EQ(design.color("overlay", Design::Light).value<QColor>().alpha(), 153);
    for (const char *unknown : {"zone-6", "BG-000", ""})
        EXPECT_FALSE(design.color(unknown, Design::Dark).isValid()) << unknown;
}

TEST(Design, ThemesResolveToSchemes)
{
    Design design;
    EXPECT_EQ(design.resolvedScheme("obsidiana"), Design::Dark);
    EXPECT_EQ(design.resolvedScheme("sal"), Design::Light);
    EXPECT_EQ(design.resolvedScheme("system"), design.systemColorScheme());
    EXPECT_EQ(design.resolvedScheme("dark"), design.systemColorScheme());
    EXPECT_EQ(design.scheme(), design.systemColorScheme());

    int changes = 0;
    QObject::connect(&design, &Design::schemeChanged, [&] { ++changes; });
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
    EXPECT_EQ(design.figureText(QVariant::fromValue(nullptr)), "—");
    EXPECT_EQ(design.figureText(QString("245")), "245");
    EXPECT_EQ(design.figureText(QString("")), "");
    EXPECT_EQ(design.figureColor(QVariant(), Design::Dark), Tokens::ink000().dark);
    EXPECT_EQ(design.figureColor(QColor("red"), Design::Dark), QColor("red"));

    EXPECT_EQ(design.dataAgeColor(QVariant(), Design::Light), Tokens::ink200().light);
    EXPECT_EQ(design.dataAgeColor(0.5, Design::Light), Tokens::good().light);
    EXPECT_EQ(design.dataAgeColor(1, Design::Light), Tokens::atacama().light);
    EXPECT_EQ(design.dataAgeColor(QString("soon"), Design::Light), Tokens::ink200().light);

    EXPECT_EQ(design.upper("straße ñandú"), "STRASSE ÑANDÚ");
    EXPECT_EQ(design.chipHorizontalPadding(11), 8);
    EXPECT_EQ(design.chipVerticalPadding(14), 5);
    EXPECT_EQ(design.buttonFont().pixelSize(), 13);
    EXPECT_EQ(design.unitFont(40, 0.4).pixelSize(), 16);
    EXPECT_EQ(design.figureFont(40, 0.5).pixelSize(), 20);
}

} // namespace
} // namespace taldo::app
