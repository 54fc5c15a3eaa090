#include <QCoreApplication>

#include <gtest/gtest.h>

// The store and the journal are awaited on Qt's event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
