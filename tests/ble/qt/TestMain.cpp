#include "FakeBluez.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

// Every test of this program talks to a fake bluetoothd on a private bus,
// started here once per process, before anything opens the system bus (Qt
// caches its address). Listing the tests needs none of it.
int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    QCoreApplication app(argc, argv);
    taldo::ble::test::FakeBluez fake;
    if (auto failure = fake.start()) {
        std::cerr << "fake BlueZ: " << *failure << "\n";
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    fake.stop();
    return result;
}
