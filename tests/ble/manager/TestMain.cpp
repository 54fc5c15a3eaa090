#include <QCoreApplication>
#include <gtest/gtest.h>

// The manager, its drivers and the simulated devices resume their waits
// through the main thread's event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
