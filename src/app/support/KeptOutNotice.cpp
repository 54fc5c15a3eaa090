/*
 * Explains to the user why this launch stops, and supplies its exit status. show() logs the
 * reason, builds the texts, loads a QML window with them and runs the event loop until it ends.
 * text() and logLine() choose by the same reason and group the cases alike, so a new reason needs
 * a branch in both.
 */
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
    // A copy that is kept out has found the lock held by a live process:
    // one of another session or computer, or one stuck (with no window, if
    // it hung as it ended), which only a restart ends. Removing the file by
    // hand is the last resort.
    const QString file = QDir::toNativeSeparators(QFileInfo(lockPath).absoluteFilePath());
    switch (why) {
    case SingleInstance::KeptOut::otherSession:
        return {QStringLiteral("TALDO ya está abierto"),
                QStringLiteral("TALDO ya está abierto en otra sesión con estos mismos datos. "
                               "Ciérralo allí para abrirlo aquí. Si no está abierto en ninguna otra sesión "
                               "ni en otro equipo, borra el archivo de bloqueo %1 y vuelve a abrirlo.")
                    .arg(file)};
    case SingleInstance::KeptOut::noAnswer:
        return {QStringLiteral("TALDO no responde"),
                QStringLiteral("TALDO ya está abierto con estos mismos datos, pero no responde. "
                               "Espera a que termine de cerrarse, o ciérralo, y vuelve a abrirlo. "
                               "Si no hay ningún TALDO abierto, reinicia el equipo; si después sigue sin "
                               "abrirse, borra el archivo de bloqueo %1.")
                    .arg(file)};
    // These leave the switch for the general text below. With no default label, the compiler can
    // warn about an enumerator not handled here.
    case SingleInstance::KeptOut::noLock:
    case SingleInstance::KeptOut::none:
        break;
    }
    // absolutePath() drops the file name: "/datos/x.lock" gives "/datos", the folder the user has
    // to be able to write in.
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
    // Logged before any window work, so the reason is on record even if the QML fails to load.
    // noquote() keeps quotation marks off the text.
    qCWarning(runtime::lcApp).noquote() << logLine(why);
    design::Fonts::register_();
    const Text shown = text(why, lockPath);
    QQmlApplicationEngine engine;
    QmlImports::addTo(engine);
    // Must come before load(): initial properties are applied as the root object is created.
    engine.setInitialProperties(
        {{QStringLiteral("heading"), shown.heading}, {QStringLiteral("body"), shown.body}, {QStringLiteral("scheme"), scheme()}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/KeptOutWindow.qml")));
    // A failed load leaves no root objects, and a root that is no QQuickWindow casts to null;
    // either way there is nothing to wait for and the launch ends with 1.
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    // frameSwapped may come from the render thread, so the queued connection runs the lambda in
    // the window's own thread. It also means that exit() is called from inside exec(), where it
    // takes effect.
    if (quitAfterFirstFrame)
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                qCInfo(runtime::lcApp, "the notice was drawn");
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
    QGuiApplication::exec();
    // The event loop's own result is ignored: closing the window normally ends it with 0, but this
    // launch still did not open the application.
    return 1;
}

} // namespace taldo::app
