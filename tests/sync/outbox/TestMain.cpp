#include <QCoreApplication>

#include <gtest/gtest.h>

// The outbox worker and the library helpers run on the Qt event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
