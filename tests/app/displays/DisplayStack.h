#pragma once

// Display servers of a test's own: an X server (Xvfb) on a free display
// number, and over it, when asked, a Wayland compositor (weston's X11
// backend, which gives it a seat with a keyboard and a pointer) on a socket
// of a private runtime folder. Each waits for its server to be ready by what
// the server tells (the display number it writes, the socket it makes),
// within the hang guard. Then the client: this program again on that
// display, running one group of cases.

#include "support/HangGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace taldo::test {

class DisplayStack {
public:
    // Set in a client's environment.
    static constexpr const char *clientVariable = "TALDO_DISPLAY_CLIENT";
    static bool isClient() { return qEnvironmentVariableIsSet(clientVariable); }

    ~DisplayStack()
    {
        for (QProcess *server : {compositor.get(), x.get()}) {
            if (server && server->state() != QProcess::NotRunning) {
                server->terminate();
                if (!server->waitForFinished(hangGuardMs))
                    server->kill();
                server->waitForFinished(hangGuardMs);
            }
        }
    }

    // An X screen of `size` pixels; false (with the reason) when it did not start.
    ::testing::AssertionResult startX(QSize size)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return ::testing::AssertionFailure() << "Xvfb is not installed (scripts/install-deps installs it)";
        x = std::make_unique<QProcess>();
        x->setProcessChannelMode(QProcess::SeparateChannels);
        // The server picks a free display and writes its number once it takes clients.
        x->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray said;
        const QDeadlineTimer deadline(hangGuard);
        while (!said.contains('\n') && x->state() != QProcess::NotRunning && !deadline.hasExpired()) {
            x->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
            said += x->readAllStandardOutput();
        }
        if (!said.contains('\n'))
            return ::testing::AssertionFailure() << "Xvfb did not start: " << x->readAllStandardError().toStdString();
        display = QStringLiteral(":") + QString::fromLatin1(said.trimmed());
        return ::testing::AssertionSuccess();
    }

    // A Wayland compositor in a window of `size` on the X screen: its one
    // output has that size.
    ::testing::AssertionResult startWayland(QSize size)
    {
        if (::testing::AssertionResult started = startX(size + QSize(64, 64)); !started)
            return started;
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            return ::testing::AssertionFailure() << "weston is not installed (scripts/install-deps installs it)";
        if (!runtime.isValid() || !QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner |
                                                                              QFileDevice::WriteOwner |
                                                                              QFileDevice::ExeOwner))
            return ::testing::AssertionFailure() << "no private runtime folder";
        socket = QStringLiteral("wayland-taldo");
        QFileSystemWatcher watcher({runtime.path()});
        compositor = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        compositor->setProcessEnvironment(env);
        compositor->setProcessChannelMode(QProcess::MergedChannels);
        compositor->start(weston, {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
                                   QStringLiteral("--no-config"), QStringLiteral("--idle-time=0"),
                                   QStringLiteral("--width=%1").arg(size.width()),
                                   QStringLiteral("--height=%1").arg(size.height()),
                                   QStringLiteral("--socket=%1").arg(socket)});
        // Ready once its socket is made: it makes it when its output is up.
        const QString path = QDir(runtime.path()).filePath(socket);
        QEventLoop wait;
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &wait, [&] {
            if (QFileInfo::exists(path))
                wait.quit();
        });
        QObject::connect(compositor.get(), &QProcess::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(hangGuard, &wait, &QEventLoop::quit);
        if (!QFileInfo::exists(path))
            wait.exec();
        if (!QFileInfo::exists(path) || compositor->state() == QProcess::NotRunning)
            return ::testing::AssertionFailure() << "weston did not start: " << compositor->readAll().toStdString();
        return ::testing::AssertionSuccess();
    }

    struct Ended {
        bool finished = false;
        int status = -1;
        QByteArray output;
    };

    // This program again as a client of the servers, running the cases that
    // `filter` names: on the Wayland compositor when one runs, else on the
    // X screen, at `scale` (Qt's scale factor).
    Ended runClient(const QString &filter, double scale = 1) const
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys())
            if (name.startsWith(QLatin1String("GTEST_")))
                env.remove(name);
        env.insert(QString::fromLatin1(clientVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        env.remove(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"));
        env.remove(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"));
        if (compositor) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            env.remove(QStringLiteral("DISPLAY"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
        Ended ended;
        ended.finished = client.waitForFinished(4 * hangGuardMs);
        if (!ended.finished) {
            client.kill();
            client.waitForFinished(hangGuardMs);
        }
        ended.status = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        ended.output = client.readAll();
        return ended;
    }

    QString display;
    QString socket;

private:
    QTemporaryDir runtime;
    std::unique_ptr<QProcess> x;
    std::unique_ptr<QProcess> compositor;
};

} // namespace taldo::test
