#pragma once

// The main of a test program that draws the application's screens: one
// offscreen screen of a fixed size, the software renderer, the C locale and
// the application's fonts, then every test.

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

namespace taldo::test {

// When a window's frames are drawn: at the event loop's next pass after the
// window asks for one, or only when the test sends the window its frame.
enum class Frames { atNextPass, whenTheTestDraws };

inline int runScreenTests(int argc, char **argv, int screenWidth, int screenHeight,
                          Frames frames = Frames::atNextPass)
{
    const std::string screen = (std::filesystem::temp_directory_path() /
                                ("taldo-screen-" + std::to_string(::getpid()) + ".json"))
                                   .string();
    std::ofstream(screen) << R"({"screens": [{"name": "taldo", "x": 0, "y": 0, "width": )" << screenWidth
                          << R"(, "height": )" << screenHeight
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
    qputenv("QT_SCALE_FACTOR", "1");
    // A frame a window asks for is drawn at the event loop's next pass rather
    // than after a few milliseconds of real time: how many frames a test sees
    // depends on what it did, never on how fast it ran. A test that draws the
    // frames itself has the window's own timer never fire.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", frames == Frames::atNextPass ? "0" : "86400000");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    app::Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    testing::InitGoogleTest(&argc, argv);
    if (design::Fonts::register_({qSourcePath("resources/fonts")}) != 17) {
        std::fprintf(stderr, "the generated fonts are missing from resources/fonts: run scripts/make-fonts\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove(screen);
    return result;
}

} // namespace taldo::test
