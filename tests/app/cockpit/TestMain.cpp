// Cockpit rules, geometry, painted items and the drawn cockpit, checked
// offscreen with the software renderer; the locale is C so that nothing
// depends on the machine's language, and the generated fonts are registered
// so that measured widths are real.

#include "support/TestPaths.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    taldo::app::Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (taldo::design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")}) != 17) {
        std::fprintf(stderr, "the generated fonts are missing from resources/fonts: run scripts/make-fonts\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
