// The file choosers wait on the Qt event loop (D-Bus replies, dialog
// answers); the window's own dialog is drawn offscreen by the software
// renderer, with Qt's own texts in Spanish as the application has them.

#include "app/support/QtTranslations.h"
#include "app/support/Snapshot.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    taldo::app::Snapshot::useSoftwareRenderer();
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    taldo::app::QtTranslations::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
