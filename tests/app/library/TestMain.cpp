// The library's models run on the main thread's event loop over partitions
// under a temporary XDG_DATA_HOME; previews are painted into images.

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
