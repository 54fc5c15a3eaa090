#include <QCoreApplication>

#include <gtest/gtest.h>

// The auth session and the secret stores run on the Qt event loop; the
// keychain tests start a Secret Service of their own on first use.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
