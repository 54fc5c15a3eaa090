#include "app/models/AppModel.h"
#include "app/models/SimulatedControlSignals.h"
#include "app/screens/workout/FullScreen.h"
#include "app/session/SessionModel.h"
#include "app/support/AppEnvironment.h"
#include "app/support/KeptOutNotice.h"
#include "app/support/QmlImports.h"
#include "app/support/QtTranslations.h"
#include "app/support/SingleInstance.h"
#include "design/Fonts.h"
#include "runtime/LogCategories.h"
#include "runtime/LogFile.h"
#include "runtime/LogSink.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QSessionManager>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

int main(int argc, char *argv[])
{
    using namespace taldo;

    // Taken before the application object, which takes the X one from the
    // environment for its own first window.
    const QByteArray activationToken = app::SingleInstance::launchToken();
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TALDO"));
    QGuiApplication::setApplicationName(QStringLiteral("taldo-trainer"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("TALDO Zidezed"));
    app::AppEnvironment::makeFoldersPrivate();

    QCommandLineParser parser;
    const QCommandLineOption quitAfterFirstFrame(QStringLiteral("quit-after-first-frame"),
                                                 QStringLiteral("Quit once the main window has drawn its first frame."));
    parser.addOption(quitAfterFirstFrame);
    parser.addHelpOption();
    parser.process(app);

    // One copy per data folder: a second launch shows the running copy's
    // window and ends here, before it opens anything.
    app::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                 QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                 app::SingleInstance::Bounds{}, activationToken);
    switch (instance.role()) {
    case app::SingleInstance::Role::first:
        break;
    case app::SingleInstance::Role::raisedOther:
        qCInfo(runtime::lcApp) << "already running: its window was raised";
        return 0;
    case app::SingleInstance::Role::keptOut:
        return app::KeptOutNotice::show(instance.keptOut(), instance.lockFile(), parser.isSet(quitAfterFirstFrame));
    }

    runtime::LogSink::install(std::make_shared<runtime::LogFile>(runtime::LogFile::defaultPath()));
    // Before any QML is loaded, so that the first frame already has its faces.
    design::Fonts::register_();
    app::QtTranslations::install();

    app::AppEnvironment env = app::AppEnvironment::system();
    app::SessionModel session(env);
    app::AppModel model(std::move(env), session);
    app::SessionModel::setInstance(&session);
    app::AppModel::setInstance(&model);
    // Simulation mode: SIGUSR1 and SIGUSR2 take the simulated trainer's
    // control away and give it back, for trying a ride by hand.
    std::unique_ptr<app::SimulatedControlSignals> controlSignals;
    if (model.simulated())
        controlSignals = std::make_unique<app::SimulatedControlSignals>(model.simulated()->trainer);

    // A logout or shutdown of the desktop asks too: it is refused during a ride.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &model, [&model](QSessionManager &manager) {
        if (!model.allowQuit())
            manager.cancel();
    });

    QQmlApplicationEngine engine;
    app::QmlImports::addTo(engine);
    // A smoke run fails on any QML error, not only on a window that cannot load.
    bool qmlWarned = false;
    QObject::connect(&engine, &QQmlEngine::warnings, &app, [&qmlWarned](const QList<QQmlError> &) { qmlWarned = true; });
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    session.useWindow(window);
    QObject::connect(&instance, &app::SingleInstance::raiseRequested, window,
                     [window](const QByteArray &token) { app::SingleInstance::bringToFront(*window, token); });
    app::FullScreen::setMainWindow(window);

    if (parser.isSet(quitAfterFirstFrame)) {
        // Once: a second frame's quit, queued meanwhile, would reach the
        // event loops the models run while they end.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [&qmlWarned, quitting = false]() mutable {
                if (std::exchange(quitting, true))
                    return;
                // Read by the start-up benchmark, which times the launch to this line.
                qCInfo(runtime::lcApp, "first frame drawn");
                QCoreApplication::exit(qmlWarned ? 1 : 0);
            },
            Qt::QueuedConnection);
    }
    return QGuiApplication::exec();
}
