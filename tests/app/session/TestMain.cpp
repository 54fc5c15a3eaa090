#include <QGuiApplication>

#include <gtest/gtest.h>

// The ride host and its frame clock run on the Qt event loop, offscreen.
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
