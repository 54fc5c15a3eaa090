#include "app/support/KeptOutNotice.h"

#include "app/support/Design.h"
#include "app/support/QmlImports.h"
#include "design/Fonts.h"
#include "runtime/LogCategories.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace taldo::app {

KeptOutNotice::Text KeptOutNotice::text(SingleInstance::KeptOut why, const QString &lockPath)
{
    switch (why) {
    case SingleInstance::KeptOut::otherSession:
        return {QStringLiteral("TALDO ya está abierto"),
                QStringLiteral("TALDO ya está abierto en otra sesión con estos mismos datos. "
                               "Ciérralo allí para abrirlo aquí.")};
    case SingleInstance::KeptOut::noAnswer:
        return {QStringLiteral("TALDO no responde"),
                QStringLiteral("TALDO ya está abierto con estos mismos datos, pero no responde. "
                               "Espera a que termine de cerrarse, o ciérralo, y vuelve a abrirlo.")};
    case SingleInstance::KeptOut::noLock:
    case SingleInstance::KeptOut::none:
        break;
    }
    const QString folder = QDir::toNativeSeparators(QFileInfo(lockPath).absolutePath());
    return {QStringLiteral("No se pudo abrir TALDO"),
            QStringLiteral("No se pudo crear el bloqueo de la carpeta de datos (%1): TALDO no se abrirá. "
                           "Comprueba que puedes escribir en esa carpeta.")
                .arg(folder)};
}

QString KeptOutNotice::logLine(SingleInstance::KeptOut why)
{
    switch (why) {
    case SingleInstance::KeptOut::otherSession:
        return QStringLiteral("already running in another session: nothing was opened");
    case SingleInstance::KeptOut::noAnswer:
        return QStringLiteral("already running but not answering: nothing was opened");
    case SingleInstance::KeptOut::noLock:
    case SingleInstance::KeptOut::none:
        break;
    }
    return QStringLiteral("the data folder cannot be locked: nothing was opened");
}

int KeptOutNotice::scheme() { return Design::Dark; }

int KeptOutNotice::show(SingleInstance::KeptOut why, const QString &lockPath, bool quitAfterFirstFrame)
{
    qCWarning(runtime::lcApp).noquote() << logLine(why);
    design::Fonts::register_();
    const Text shown = text(why, lockPath);
    QQmlApplicationEngine engine;
    QmlImports::addTo(engine);
    engine.setInitialProperties(
        {{QStringLiteral("heading"), shown.heading}, {QStringLiteral("body"), shown.body}, {QStringLiteral("scheme"), scheme()}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/KeptOutWindow.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    if (quitAfterFirstFrame)
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                qCInfo(runtime::lcApp, "the notice was drawn");
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
    QGuiApplication::exec();
    return 1;
}

} // namespace taldo::app
