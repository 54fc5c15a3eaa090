// The ride screen over real rides: the app model on simulated devices, the
// ride host with its frame clock on the Qt event loop, the screens drawn
// offscreen with the software renderer and the application's fonts, in the
// C locale, all in virtual time.

#include "support/TestPaths.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"

#include <QGuiApplication>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The offscreen screen is the application's default window size, so that
    // a window in full screen is laid out as on a desktop.
    const std::string screen = (std::filesystem::temp_directory_path() /
                                ("taldo-rideview-screen-" + std::to_string(::getpid()) + ".json"))
                                   .string();
    std::ofstream(screen) << R"({"screens": [{"name": "taldo", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
    qputenv("QT_SCALE_FACTOR", "1");
    // A frame a window asks for is drawn at the event loop's next pass rather
    // than after a few milliseconds of real time: how many frames a test sees
    // depends on what it did, never on how fast it ran.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    ::setenv("LC_ALL", "C.UTF-8", 1);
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
