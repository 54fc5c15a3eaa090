// Components are drawn offscreen by the software renderer (stable pixels),
// with the generated fonts registered from the source tree.

#include "support/TestPaths.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"

#include <QGuiApplication>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    taldo::app::Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (taldo::design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")}) != 17) {
        std::fprintf(stderr, "the generated fonts are missing from resources/fonts: run scripts/make-fonts\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
