#include "app/support/QmlImports.h"
#include "design/Fonts.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("TALDO Zidezed"));

    // Before any QML is loaded, so that the first frame already has its faces.
    taldo::design::Fonts::register_();

    QQmlApplicationEngine engine;
    taldo::app::QmlImports::addTo(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    return QGuiApplication::exec();
}
