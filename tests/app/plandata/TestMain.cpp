#include <QGuiApplication>

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

// The app model and the plan's models run on the Qt event loop, with their
// partitions under a temporary XDG_DATA_HOME; texts read the C locale.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
