// The main window over real data, drawn offscreen with the software
// renderer and the application's fonts, in the C locale and Madrid's time
// zone, all in virtual time.

#include "support/TestPaths.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // A screen larger than the largest window the tests open.
    const std::string screen = (std::filesystem::temp_directory_path() /
                                ("taldo-layout-screen-" + std::to_string(::getpid()) + ".json"))
                                   .string();
    std::ofstream(screen) << R"({"screens": [{"name": "taldo", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TZ", "Europe/Madrid", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    taldo::app::Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    testing::InitGoogleTest(&argc, argv);
    if (taldo::design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")}) != 17) {
        std::fprintf(stderr, "the generated fonts are missing from resources/fonts: run scripts/make-fonts\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove(screen);
    return result;
}
