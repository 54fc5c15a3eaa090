#include <QGuiApplication>

#include <gtest/gtest.h>

// The app model runs on the Qt event loop; its partitions live under a
// temporary XDG_DATA_HOME that each test sets.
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
