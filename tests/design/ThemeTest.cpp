/*
 * Fixes the stored names of the themes and how a light or dark scheme is reached, either from the
 * chosen theme or from the brightness of the desktop's window colour.
 */
#include "design/Theme.h"

#include "core/support/Record.h"

#include <gtest/gtest.h>

namespace taldo::design {
namespace {

TEST(Theme, RawValuesInOrder)
{
    ASSERT_EQ(allThemes.size(), 3u);
    EXPECT_EQ(core::toString(allThemes[0]), "system");
    EXPECT_EQ(core::toString(allThemes[1]), "obsidiana");
    EXPECT_EQ(core::toString(allThemes[2]), "sal");
    // Parsing is exact and case-sensitive, and the name of a scheme, such as dark, is not a theme.
    EXPECT_EQ(core::parseEnum<Theme>("obsidiana"), Theme::obsidiana);
    EXPECT_EQ(core::parseEnum<Theme>("dark"), std::nullopt);
    EXPECT_EQ(core::parseEnum<Theme>("Sal"), std::nullopt);
}

TEST(Theme, ResolvedScheme)
{
    for (const auto system : {ColorScheme::light, ColorScheme::dark}) {
        EXPECT_EQ(resolvedScheme(Theme::system, system), system);
        EXPECT_EQ(resolvedScheme(Theme::obsidiana, system), ColorScheme::dark);
        EXPECT_EQ(resolvedScheme(Theme::sal, system), ColorScheme::light);
    }
}

TEST(Theme, DesktopSchemeFromWindowColour)
{
    EXPECT_EQ(schemeOfWindowColor(QColor(0x31, 0x36, 0x3b)), ColorScheme::dark);
    EXPECT_EQ(schemeOfWindowColor(QColor(0xef, 0xf0, 0xf1)), ColorScheme::light);
    // The switch lies between the greys 127 and 128.
    EXPECT_EQ(schemeOfWindowColor(QColor(127, 127, 127)), ColorScheme::dark);
    EXPECT_EQ(schemeOfWindowColor(QColor(128, 128, 128)), ColorScheme::light);
    // An invalid QColor reports black components, so brightness alone would call it dark; it has
    // to be caught before that.
    EXPECT_EQ(schemeOfWindowColor(QColor()), ColorScheme::light);
}

TEST(Theme, NoApplicationMeansLight)
{
    // Has to run while no application object exists.
    EXPECT_EQ(systemColorScheme(), ColorScheme::light);
}

} // namespace
} // namespace taldo::design
