#include <QCoreApplication>

#include <gtest/gtest.h>

// The transport runs on the Qt event loop against a loopback server.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
