#include <QCoreApplication>

#include <gtest/gtest.h>

// The clients run on the Qt event loop against loopback servers.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
