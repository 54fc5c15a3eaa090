// The launch tests start the application program itself, offscreen, and
// wait for it on the event loop; the kept-out window is drawn offscreen too.

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
