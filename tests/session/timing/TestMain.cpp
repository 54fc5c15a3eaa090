#include <QCoreApplication>

#include <gtest/gtest.h>

// Clocks, frames and the ingest task run on Qt's event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
