/*
 * Drives full screen on real windows and checks that trackers follow it. One long test carries its
 * state forward: `tracker` sees changes on both windows, while `late` is made when one is already
 * full screen and must find that out itself.
 */
#include "app/screens/workout/FullScreen.h"
#include "app/screens/workout/FullScreenTracker.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

using namespace taldo::app;

TEST(FullScreen, ToggleAndTrackerFollowEveryWindow)
{
    FullScreen::toggle();  // no window shown: nothing to act on
    QWindow first;
    first.resize(300, 200);
    first.show();
    FullScreenTracker tracker;
    EXPECT_FALSE(tracker.isFullScreen());

    FullScreen::setMainWindow(&first);
    // The focused window wins over the main one; either is accepted, since a platform may grant no
    // focus.
    ASSERT_EQ(FullScreen::target(), QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : &first);
    FullScreen::toggle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(FullScreen::target()->windowStates() & Qt::WindowFullScreen);
    EXPECT_TRUE(tracker.isFullScreen());
    FullScreen::toggle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracker.isFullScreen());

    // A window shown later is followed too, whichever window sent the change.
    QWindow second;
    second.resize(200, 100);
    second.show();
    second.showFullScreen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tracker.isFullScreen());

    FullScreenTracker late;
    // Made in C++, so nothing else makes this QML completion call.
    late.componentComplete();
    EXPECT_TRUE(late.isFullScreen()) << "a screen shown over a full-screen window starts in full screen";

    first.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tracker.isFullScreen()) << "only entering and leaving full screen count";
    second.showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracker.isFullScreen());
    // `first` is a local, so the static setting is cleared before it is destroyed.
    FullScreen::setMainWindow(nullptr);
}
