// The application's windows under real display servers: a Wayland
// compositor (weston, over an X server of its own so that it has a seat)
// and scaled X screens. Each case starts its servers on free display
// numbers with a private runtime folder, then runs its windows in a client:
// this program again, on that display, which ends as the display server
// ends it (a protocol error ends a Wayland client).

#include "app/displays/DisplayStack.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    if (!taldo::test::DisplayStack::isClient()) {
        // The cases that start the servers; the clients' cases only run in
        // the clients.
        QCoreApplication app(argc, argv);
        testing::GTEST_FLAG(filter) = "Displays*";
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    // A client: the platform, the display and the scale come from the case.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    taldo::app::Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    testing::InitGoogleTest(&argc, argv);
    if (taldo::design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")}) != 17) {
        std::fprintf(stderr, "the generated fonts are missing from resources/fonts: run scripts/make-fonts\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
