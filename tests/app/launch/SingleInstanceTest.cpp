#include "app/support/SingleInstance.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace taldo::app::test {
namespace {

// Runs the event loop until `done` holds; a minute only keeps a broken test
// from hanging.
bool until(const std::function<bool()> &done)
{
    const QDeadlineTimer guard(60'000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Launches of the application program (built beside the tests) on one data
// folder, offscreen, in simulation mode, on a session bus of their own.
class Launches : public ::testing::Test {
protected:
    std::unique_ptr<QProcess> launch()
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
        process->start(QCoreApplication::applicationDirPath() + "/../src/taldo-trainer", {});
        EXPECT_TRUE(process->waitForStarted(60'000)) << process->errorString().toStdString();
        return process;
    }

    QString dataFolder() const { return dir.path() + "/data/TALDO/taldo-trainer"; }
    QString socket() const { return SingleInstance::socketPath(dataFolder(), runtime.path()); }

    QTemporaryDir dir;
    // Made private to the user, as a session's runtime folder is.
    QTemporaryDir runtime;
    taldo::test::PrivateBus bus;
};

TEST_F(Launches, ASecondLaunchRaisesTheRunningCopyAndEnds)
{
    auto first = launch();
    // The running copy takes the socket first thing.
    ASSERT_TRUE(until([&] { return QFileInfo::exists(socket()) || first->state() == QProcess::NotRunning; }))
        << first->readAllStandardError().toStdString();
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAllStandardError().toStdString();

    auto second = launch();
    ASSERT_TRUE(second->waitForFinished(60'000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().contains("already running: its window was raised"));
    QByteArray told;
    EXPECT_TRUE(until([&] {
        told += first->readAllStandardError();
        return told.contains("a second launch raised the window");
    }));
    EXPECT_EQ(first->state(), QProcess::Running) << "the running copy goes on";

    // A copy killed outright leaves its socket and lock: the next one takes
    // both over, and is then the one a launch raises.
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(60'000));
    ASSERT_TRUE(QFileInfo::exists(socket()));
    SingleInstance here(dataFolder(), runtime.path());
    EXPECT_EQ(here.role(), SingleInstance::Role::first);
    QSignalSpy raised(&here, &SingleInstance::raiseRequested);
    auto third = launch();
    ASSERT_TRUE(third->waitForFinished(60'000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(until([&] { return raised.count() == 1; }));
}

// Two copies in one process, as the lock sees them: the second is kept out,
// and can raise the first; once the first ends, a new one is first again.
TEST_F(Launches, TheLockKeepsOneCopyPerDataFolder)
{
    auto first = std::make_unique<SingleInstance>(dataFolder(), runtime.path());
    ASSERT_EQ(first->role(), SingleInstance::Role::first);
    QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);
    SingleInstance second(dataFolder(), runtime.path());
    EXPECT_EQ(second.role(), SingleInstance::Role::raisedOther);
    EXPECT_TRUE(until([&] { return raised.count() == 1; }));

    // Another data folder is another copy's.
    QTemporaryDir elsewhere;
    EXPECT_EQ(SingleInstance(elsewhere.path(), runtime.path()).role(), SingleInstance::Role::first);
    // A copy of another session (another runtime folder) still holds the
    // data folder: nothing is opened, and the socket taken is given back.
    QTemporaryDir otherSession;
    const SingleInstance kept(dataFolder(), otherSession.path());
    EXPECT_EQ(kept.role(), SingleInstance::Role::other);
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath(dataFolder(), otherSession.path())));
    // A runtime folder others may enter gets no socket: the lock alone keeps copies apart.
    QFile::setPermissions(otherSession.path(), QFile::permissions(otherSession.path()) | QFile::ExeOther);
    QTemporaryDir thirdData;
    const SingleInstance exposed(thirdData.path(), otherSession.path());
    EXPECT_EQ(exposed.role(), SingleInstance::Role::first);
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath(thirdData.path(), otherSession.path())));

    first.reset();
    EXPECT_FALSE(QFileInfo::exists(socket()));
    EXPECT_EQ(SingleInstance(dataFolder(), runtime.path()).role(), SingleInstance::Role::first);
}

} // namespace
} // namespace taldo::app::test
