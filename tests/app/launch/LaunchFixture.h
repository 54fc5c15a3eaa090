#pragma once

// The application program launched by the tests, on a data folder, a
// runtime folder and a session bus of their own.

#include "app/support/SingleInstance.h"
#include "support/HangGuard.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace taldo::app::test {

// Runs the event loop until `done` holds; the guard only keeps a broken test
// from hanging.
inline bool until(const std::function<bool()> &done)
{
    const QDeadlineTimer guard(taldo::test::hangGuard);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class Launches : public ::testing::Test {
protected:
    // The application program (built beside the tests) on this data folder,
    // offscreen, in simulation mode, on a session bus of its own. A launch
    // that is meant to end quits after its first frame, also when it is
    // kept out and shows why.
    std::unique_ptr<QProcess> launch(QStringList arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALDO_SIMULATE", "1");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address);
        // A copy is killed outright, with its work in flight.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process->setProcessEnvironment(env);
        process->start(QCoreApplication::applicationDirPath() + "/../src/taldo-trainer", arguments);
        EXPECT_TRUE(process->waitForStarted(taldo::test::hangGuardMs)) << process->errorString().toStdString();
        return process;
    }
    static QStringList ending() { return {QStringLiteral("--quit-after-first-frame")}; }
    // Waits on the event loop: a copy of this process may have to answer.
    static bool ended(QProcess &process)
    {
        return until([&] { return process.state() == QProcess::NotRunning; });
    }

    QString dataFolder() const { return dir.path() + "/data/TALDO/taldo-trainer"; }
    QString socket() const { return SingleInstance::socketPath(dataFolder(), runtime.path()); }

    QTemporaryDir dir;
    // Made private to the user, as a session's runtime folder is.
    QTemporaryDir runtime;
    taldo::test::PrivateBus bus;
};

} // namespace taldo::app::test
