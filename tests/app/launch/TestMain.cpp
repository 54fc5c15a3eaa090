// The launch tests start the application program itself, offscreen, and
// wait for it on the event loop; the kept-out window is drawn offscreen too.
// Run with the stand-in's variable, the program is a copy that ends slowly.

#include "LockStandIn.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (const char *lockFile = std::getenv(taldo::app::test::lockStandInVariable))
        return taldo::app::test::runLockStandIn(lockFile);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
