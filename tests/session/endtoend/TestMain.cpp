#include "ScriptedRide.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The store and the journal are awaited on Qt's event loop. Run with the
// crash option, the program is the ride that the crash test kills.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && argv[1] == taldo::session::testing::crashRideOption)
        taldo::session::testing::rideUntilKilled(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
