#include <QCoreApplication>
#include <gtest/gtest.h>

// The runtime's tests need an event loop on the main thread: waits resume
// through it, and QCoro::waitFor runs it until the awaited task ends.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
