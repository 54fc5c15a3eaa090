#include <QCoreApplication>

#include <gtest/gtest.h>

// D-Bus replies and signals arrive through Qt's event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
