#include <QCoreApplication>

#include <gtest/gtest.h>

// Reachability and the sync status run on the Qt event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
