/*
 * Checks how the application palette turns into a light or dark scheme. Each step paints the
 * window colour, reads systemColorScheme() again and passes the answer through resolvedScheme()
 * together with a theme.
 */
#include "design/Theme.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace taldo::design {
namespace {

class SystemColorScheme : public testing::Test {
protected:
    // The palette belongs to the whole application, so a painted colour would otherwise carry over
    // into the next test.
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }

    static void paintWindows(const QColor &window)
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, window);
        QGuiApplication::setPalette(palette);
    }
};

TEST_F(SystemColorScheme, FollowsTheApplicationPalette)
{
    paintWindows(QColor(0x2a, 0x2e, 0x32));
    EXPECT_EQ(systemColorScheme(), ColorScheme::dark);
    EXPECT_EQ(resolvedScheme(Theme::system, systemColorScheme()), ColorScheme::dark);
    // With a dark system, sal still resolves to light: the theme outranks the palette here.
    EXPECT_EQ(resolvedScheme(Theme::sal, systemColorScheme()), ColorScheme::light);

    paintWindows(QColor(0xef, 0xf0, 0xf1));
    EXPECT_EQ(systemColorScheme(), ColorScheme::light);
    EXPECT_EQ(resolvedScheme(Theme::obsidiana, systemColorScheme()), ColorScheme::dark);
}

} // namespace
} // namespace taldo::design
