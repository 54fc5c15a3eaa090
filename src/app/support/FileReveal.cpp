/*
 * Asks the file manager over D-Bus to show the file, and opens the parent folder when the bus is
 * not connected or the call ends in an error. The D-Bus reply reaches the coroutine through a
 * completion that the watcher's slot fulfils.
 */
#include "app/support/FileReveal.h"

#include "runtime/Completion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

namespace taldo::app {

// Both parameters are taken by value: `file` is read again after the co_await, when a caller's
// reference might be gone.
QCoro::Task<bool> revealFile(std::filesystem::path file, QDBusConnection bus)
{
    const QString path = QString::fromStdString(file.string());
    if (bus.isConnected()) {
        auto message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        message << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        runtime::Completion<bool> shown;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [shown](QDBusPendingCallWatcher *call) mutable {
                             shown.complete(!call->isError());
                             // Deleted later because the watcher is still emitting this signal.
                             call->deleteLater();
                         });
        auto waiting = shown.wait();
        if (co_await std::move(waiting))
            co_return true;
    }
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
}

} // namespace taldo::app
