#include "LaunchFixture.h"
#include "LockStandIn.h"
#include "app/support/SingleInstance.h"
#include "support/FileModes.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

bool userOnly(const QString &path) { return taldo::test::modeOf(QFile::encodeName(path).toStdString()) == 0600u; }

// Something that runs on a thread of its own, with that thread's loop: a
// copy there answers the launches this thread makes while they wait.
class OnThread {
public:
    OnThread()
    {
        home.moveToThread(&thread);
        thread.start();
    }
    ~OnThread()
    {
        thread.quit();
        thread.wait();
    }
    void run(const std::function<void()> &f) { QMetaObject::invokeMethod(&home, f, Qt::BlockingQueuedConnection); }

    QObject home;
    QThread thread;
};

// A launch made on a thread of its own, so that the test can act while it
// waits for the lock; `decided` once the launch has its role.
class WaitingLaunch : public OnThread {
public:
    WaitingLaunch(const QString &data, const QString &runtime, const QByteArray &token = {})
    {
        QMetaObject::invokeMethod(
            &home,
            [this, data, runtime, token] {
                launch = std::make_unique<SingleInstance>(data, runtime, SingleInstance::Bounds{}, token);
                decided = true;
            },
            Qt::QueuedConnection);
    }
    ~WaitingLaunch()
    {
        run([this] { launch.reset(); });
    }

    std::unique_ptr<SingleInstance> launch;
    std::atomic<bool> decided = false;
};

// A running copy of the application, as the socket and the lock see it.
class RunningCopy : public OnThread {
public:
    RunningCopy(const QString &data, const QString &runtime)
    {
        run([&] {
            copy = std::make_unique<SingleInstance>(data, runtime);
            QObject::connect(copy.get(), &SingleInstance::raiseRequested, [this](const QByteArray &token) {
                tokens.push_back(token);
                ++raised;
            });
        });
    }
    ~RunningCopy() { end(); }
    SingleInstance::Role role() { return copy->role(); }
    void stopAnswering()
    {
        run([this] { copy->stopAnswering(); });
    }
    void end()
    {
        run([this] { copy.reset(); });
    }

    std::atomic<int> raised = 0;
    // The activation token of each request, read after `raised`.
    std::vector<QByteArray> tokens;

private:
    std::unique_ptr<SingleInstance> copy;
};

TEST_F(Launches, ASecondLaunchRaisesTheRunningCopyAndEnds)
{
    auto first = launch();
    // The running copy takes the socket first thing.
    ASSERT_TRUE(until([&] { return QFileInfo::exists(socket()) || first->state() == QProcess::NotRunning; }))
        << first->readAllStandardError().toStdString();
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAllStandardError().toStdString();

    auto second = launch(ending());
    ASSERT_TRUE(ended(*second));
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
    ASSERT_TRUE(first->waitForFinished(taldo::test::hangGuardMs));
    ASSERT_TRUE(QFileInfo::exists(socket()));
    SingleInstance here(dataFolder(), runtime.path());
    EXPECT_EQ(here.role(), SingleInstance::Role::first);
    QSignalSpy raised(&here, &SingleInstance::raiseRequested);
    auto third = launch(ending());
    ASSERT_TRUE(ended(*third));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(raised.count(), 1);
}

// Kept out by a copy of another session, a launch says so on stderr, shows
// why in a window of its own and ends with a failure status.
TEST_F(Launches, ALaunchKeptOutSaysWhyAndEnds)
{
    QTemporaryDir otherSession;
    const SingleInstance elsewhere(dataFolder(), otherSession.path());
    ASSERT_EQ(elsewhere.role(), SingleInstance::Role::first);
    auto kept = launch(ending());
    ASSERT_TRUE(ended(*kept));
    EXPECT_EQ(kept->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kept->exitCode(), 1);
    const QByteArray said = kept->readAllStandardError();
    EXPECT_TRUE(said.contains("already running in another session: nothing was opened")) << said.toStdString();
    EXPECT_TRUE(said.contains("the notice was drawn")) << said.toStdString();
    EXPECT_FALSE(said.contains("qrc:")) << "no QML warning: " << said.toStdString();
}

// In one process, the copies on threads of their own.
TEST_F(Launches, TheRunningCopyAnswersAndAnEndingOneTurnsTheLaunchAway)
{
    RunningCopy first(dataFolder(), runtime.path());
    ASSERT_EQ(first.role(), SingleInstance::Role::first);
    const SingleInstance second(dataFolder(), runtime.path());
    EXPECT_EQ(second.role(), SingleInstance::Role::raisedOther);
    EXPECT_EQ(first.raised, 1) << "raised before it answered";

    // Ending, it answers nobody; with no time to wait for its lock the
    // launch is kept out, and nothing was raised.
    first.stopAnswering();
    const SingleInstance third(dataFolder(), runtime.path(), {5s, 0ms});
    EXPECT_EQ(third.role(), SingleInstance::Role::keptOut);
    EXPECT_EQ(third.keptOut(), SingleInstance::KeptOut::noAnswer);
    EXPECT_EQ(first.raised, 1);

    first.end();
    EXPECT_FALSE(QFileInfo::exists(socket()));
    EXPECT_EQ(SingleInstance(dataFolder(), runtime.path()).role(), SingleInstance::Role::first);
}

// The launch's activation token reaches the running copy with the request;
// one that is not a token (a space, a control character, too long) is not
// handed on, and the window is raised all the same. A launch of an earlier
// version asks with no token; a copy of an earlier version, which reads the
// request alone, still raises its window for a launch that sends one.
TEST_F(Launches, TheLaunchHandsItsActivationTokenToTheRunningCopy)
{
    const QByteArray token = QByteArrayLiteral("weston-7f3a_9c2e:1699999999");
    {
        RunningCopy first(dataFolder(), runtime.path());
        ASSERT_EQ(first.role(), SingleInstance::Role::first);
        const std::vector<QByteArray> sent = {token, "two words", QByteArray("line\nbreak"), QByteArray(513, 'a'), {}};
        for (const QByteArray &one : sent) {
            const SingleInstance launch(dataFolder(), runtime.path(), SingleInstance::Bounds{}, one);
            EXPECT_EQ(launch.role(), SingleInstance::Role::raisedOther) << one.toStdString();
        }
        first.run([&] {
            ASSERT_EQ(first.tokens.size(), sent.size());
            EXPECT_EQ(first.tokens[0], token);
            for (std::size_t i = 1; i < sent.size(); ++i)
                EXPECT_TRUE(first.tokens[i].isEmpty()) << sent[i].toStdString();
        });

        // Asked by hand: as a launch of an earlier version does, and with a
        // line that is no token.
        const auto ask = [&](const QByteArray &request) {
            QLocalSocket asking;
            asking.connectToServer(socket());
            EXPECT_TRUE(asking.waitForConnected(taldo::test::hangGuardMs));
            asking.write(request);
            EXPECT_TRUE(until([&] { return asking.canReadLine() || asking.waitForReadyRead(10); }));
            return asking.readLine();
        };
        for (const QByteArray &request : {QByteArray("raise\n"), QByteArray("raise\ntoken two words\n")}) {
            const int before = first.raised;
            EXPECT_EQ(ask(request), "raised\n") << request.toStdString();
            EXPECT_TRUE(until([&] { return first.raised == before + 1; }));
            first.run([&] { EXPECT_TRUE(first.tokens.back().isEmpty()) << request.toStdString(); });
        }
    }

    // A copy of an earlier version: the request line alone, answered.
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    QLockFile taken(SingleInstance::lockPath(dataFolder()));
    ASSERT_TRUE(taken.tryLock(0));
    QLocalServer::removeServer(socket());
    QLocalServer older;
    ASSERT_TRUE(older.listen(socket()));
    QByteArray heard;
    QObject::connect(&older, &QLocalServer::newConnection, [&] {
        QLocalSocket *peer = older.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, &heard] {
            if (!peer->canReadLine())
                return;
            heard = peer->readLine();
            if (heard == "raise\n")
                peer->write("raised\n");
            peer->disconnectFromServer();
        });
    });
    WaitingLaunch launch(dataFolder(), runtime.path(), token);
    ASSERT_TRUE(until([&] { return launch.decided.load(); }));
    EXPECT_EQ(launch.launch->role(), SingleInstance::Role::raisedOther);
    EXPECT_EQ(heard, "raise\n");
}

// A copy that ends as it is asked: it turns the request away, closes its
// socket and lets go of its lock. The launch waits for the lock and runs.
TEST_F(Launches, ALaunchTurnedAwayWaitsForTheLockAndStarts)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    struct EndingCopy : OnThread {
        ~EndingCopy()
        {
            run([this] {
                server.reset();
                lock.reset();
            });
        }
        std::unique_ptr<QLocalServer> server;
        std::unique_ptr<QLockFile> lock;
    } ending;
    ending.run([&] {
        ending.lock = std::make_unique<QLockFile>(SingleInstance::lockPath(dataFolder()));
        ASSERT_TRUE(ending.lock->tryLock(0));
        ending.server = std::make_unique<QLocalServer>();
        ASSERT_TRUE(ending.server->listen(socket()));
        QObject::connect(ending.server.get(), &QLocalServer::newConnection, [&] {
            delete ending.server->nextPendingConnection();
            ending.server->close();
            ending.server.release()->deleteLater();
            ending.lock.reset();
        });
    });

    const SingleInstance launch(dataFolder(), runtime.path());
    EXPECT_EQ(launch.role(), SingleInstance::Role::first);
    ending.run([&] { EXPECT_FALSE(ending.server || ending.lock) << "it was asked first"; });
    // It listens now in place of the copy that ended.
    QLocalSocket asking;
    asking.connectToServer(socket());
    EXPECT_TRUE(asking.waitForConnected(taldo::test::hangGuardMs));
}

// Only the copy holding the lock makes the socket or removes it. Launches
// that come while the copy holding the lock listens nowhere (it has just
// taken the lock, the copy before it having removed its socket as it ended)
// make no socket of their own and are never told that the application is
// open in another session: one that may not wait is kept out as by a copy
// that gives no answer, one that may wait asks again and is raised once the
// copy listens. Neither takes the copy's socket with it as it ends.
TEST_F(Launches, ALaunchBeforeTheLockHolderListensWaitsAndIsRaised)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    QLockFile taken(SingleInstance::lockPath(dataFolder()));
    ASSERT_TRUE(taken.tryLock(0));

    auto hasty = std::make_unique<SingleInstance>(dataFolder(), runtime.path(), SingleInstance::Bounds{5s, 0ms});
    EXPECT_EQ(hasty->role(), SingleInstance::Role::keptOut);
    EXPECT_EQ(hasty->keptOut(), SingleInstance::KeptOut::noAnswer);
    EXPECT_FALSE(QFileInfo::exists(socket())) << "a launch without the lock makes no socket";

    taldo::test::LogCapture log;
    WaitingLaunch patient(dataFolder(), runtime.path());
    const std::atomic<bool> &decided = patient.decided;
    ASSERT_TRUE(until([&] { return decided || log.contains("waiting for its lock"); }));
    ASSERT_FALSE(decided) << "kept out: " << static_cast<int>(patient.launch->keptOut());

    // The copy listens, as it does once it holds the lock, and answers.
    QLocalServer::removeServer(socket());
    QLocalServer holder;
    ASSERT_TRUE(holder.listen(socket()));
    QObject::connect(&holder, &QLocalServer::newConnection, [&holder] {
        QLocalSocket *peer = holder.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
            if (peer->canReadLine() && peer->readLine() == "raise\n") {
                peer->write("raised\n");
                peer->disconnectFromServer();
            }
        });
    });
    ASSERT_TRUE(until([&] { return decided.load(); }));
    EXPECT_EQ(patient.launch->role(), SingleInstance::Role::raisedOther);

    patient.run([&] { patient.launch.reset(); });
    hasty.reset();
    EXPECT_TRUE(QFileInfo::exists(socket())) << "the launches left the copy's socket";
    QLocalSocket asking;
    asking.connectToServer(socket());
    EXPECT_TRUE(asking.waitForConnected(taldo::test::hangGuardMs));
}

// A copy that is stuck never answers: the launch waits no longer than its
// bounds, then starts when the lock is free and is kept out when it is not.
TEST_F(Launches, AStuckCopyCostsTheLaunchItsBoundsOnly)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // Its socket takes connections, and nothing reads them.
    QLocalServer stuck;
    ASSERT_TRUE(stuck.listen(socket()));
    QLockFile held(SingleInstance::lockPath(dataFolder()));
    ASSERT_TRUE(held.tryLock(0));
    const SingleInstance::Bounds none{0ms, 0ms};
    const SingleInstance kept(dataFolder(), runtime.path(), none);
    EXPECT_EQ(kept.role(), SingleInstance::Role::keptOut);
    EXPECT_EQ(kept.keptOut(), SingleInstance::KeptOut::noAnswer);

    held.unlock();
    const SingleInstance started(dataFolder(), runtime.path(), none);
    EXPECT_EQ(started.role(), SingleInstance::Role::first);
}

TEST_F(Launches, KeptOutByAnotherSessionOrByALockThatCannotBeMade)
{
    RunningCopy first(dataFolder(), runtime.path());
    // Another data folder is another copy's.
    QTemporaryDir elsewhere;
    EXPECT_EQ(SingleInstance(elsewhere.path(), runtime.path()).role(), SingleInstance::Role::first);
    // A copy of another session (another runtime folder) still holds the
    // data folder: nothing is opened, and the socket taken is given back.
    QTemporaryDir otherSession;
    const SingleInstance kept(dataFolder(), otherSession.path());
    EXPECT_EQ(kept.role(), SingleInstance::Role::keptOut);
    EXPECT_EQ(kept.keptOut(), SingleInstance::KeptOut::otherSession);
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath(dataFolder(), otherSession.path())));
    EXPECT_EQ(first.raised, 0);
    // A copy on another computer that shares the data folder: its lock
    // names that host, and a process alive here.
    // The lock stays held as its lines are rewritten in place.
    QTemporaryDir sharedData;
    const QString sharedLock = SingleInstance::lockPath(sharedData.path());
    QLockFile mine(sharedLock);
    ASSERT_TRUE(mine.tryLock(0));
    {
        QFile file(sharedLock);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_GE(lines.size(), 3);
        lines[2] = "otro-equipo";
        for (qsizetype i = 3; i < lines.size(); ++i)
            lines[i].clear();
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
    }
    const SingleInstance remote(sharedData.path(), runtime.path());
    EXPECT_EQ(remote.keptOut(), SingleInstance::KeptOut::otherSession);
    mine.unlock();
    // A runtime folder others may enter gets no socket: the lock alone keeps copies apart.
    QFile::setPermissions(otherSession.path(), QFile::permissions(otherSession.path()) | QFile::ExeOther);
    QTemporaryDir thirdData;
    const SingleInstance exposed(thirdData.path(), otherSession.path());
    EXPECT_EQ(exposed.role(), SingleInstance::Role::first);
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath(thirdData.path(), otherSession.path())));

    // A data folder that cannot be: a file stands where its parent would.
    QTemporaryDir blocked;
    QFile inTheWay(blocked.filePath("file"));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    const QString noFolder = blocked.filePath("file/data");
    const SingleInstance noLock(noFolder, runtime.path());
    EXPECT_EQ(noLock.role(), SingleInstance::Role::keptOut);
    EXPECT_EQ(noLock.keptOut(), SingleInstance::KeptOut::noLock);
    EXPECT_EQ(noLock.lockFile(), SingleInstance::lockPath(noFolder));
}

// The lines a lock file holds: process, program, host, machine and boot.
QByteArray lockLines(qint64 pid, const QByteArray &program, const QByteArray &host, const QByteArray &machine)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

// Another process: one that has nothing to do with the lock, one that has
// the lock file open, or one that holds its lock as a copy does.
class OtherProcess {
public:
    enum class With { nothing, fileOpen, lockHeld };

    OtherProcess(With with, const QString &lockFile)
    {
        // Each reads its input until it is closed, and so lives as long as this.
        switch (with) {
        case With::nothing:
            process.start(QStringLiteral("cat"), {});
            EXPECT_TRUE(process.waitForStarted(taldo::test::hangGuardMs));
            return;
        case With::fileOpen:
            process.start(QStringLiteral("sh"), {"-c", "exec 3<\"$0\"; echo ready; exec cat", lockFile});
            break;
        case With::lockHeld:
            process.start(QStringLiteral("flock"), {"--nonblock", lockFile, "sh", "-c", "echo ready; exec cat"});
            break;
        }
        while (!process.canReadLine() && process.waitForReadyRead(taldo::test::hangGuardMs)) {
        }
        EXPECT_EQ(process.readLine(), "ready\n") << process.readAllStandardError().toStdString();
    }
    ~OtherProcess()
    {
        process.closeWriteChannel();
        process.waitForFinished(taldo::test::hangGuardMs);
    }
    qint64 pid() const { return process.processId(); }

private:
    QProcess process;
};

// A lock file that no process holds is stale whatever it names, and the
// launch takes it over at once: neither the 15 s of waiting for a copy that
// does not exist, nor a notice that sends the person after a copy to close.
TEST_F(Launches, ALockFileThatNobodyHoldsIsTakenOver)
{
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray thisMachine = QSysInfo::machineUniqueId();
    const QByteArray otherMachine = "0123456789abcdef0123456789abcdef";
    const qint64 self = QCoreApplication::applicationPid();
    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    struct Case {
        const char *what;
        std::function<QByteArray(qint64 live)> lines;
    };
    const std::vector<Case> cases{
        {"empty: a launch cut off as it made it", [](qint64) { return QByteArray(); }},
        {"another machine's, with this host's name (a data folder restored from a backup)",
         [&](qint64) { return lockLines(self, program, here, otherMachine); }},
        {"another host's (a data folder copied from another computer)",
         [&](qint64) { return lockLines(self, program, "otro-equipo", otherMachine); }},
        {"a live process's here, which does not hold it (its id was reused)",
         [&](qint64 live) { return lockLines(live, "cat", here, thisMachine); }},
    };
    const OtherProcess live(OtherProcess::With::nothing, {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        const QString lockFile = SingleInstance::lockPath(data.path());
        writeFile(lockFile, c.lines(live.pid()));
        {
            // No time to wait for a copy: the lock is taken over, not waited out.
            const SingleInstance launch(data.path(), runtime.path(), {0ms, 0ms});
            EXPECT_EQ(launch.role(), SingleInstance::Role::first) << static_cast<int>(launch.keptOut());
            qint64 pid = 0;
            QString host;
            QString application;
            EXPECT_TRUE(QLockFile(lockFile).getLockInfo(&pid, &host, &application));
            EXPECT_EQ(pid, self) << "the lock names this process now";
            EXPECT_TRUE(userOnly(lockFile));
        }
        EXPECT_FALSE(QFileInfo::exists(lockFile)) << "let go of as the copy ends";
    }
}

// A lock that a live process holds keeps the launch out as before, whatever
// the file says; so does one whose named process has the file open without
// its lock (it made the file just as another launch held the lock to look,
// and went on without it).
TEST_F(Launches, ALockFileThatAProcessHoldsKeepsTheLaunchOut)
{
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    struct Case {
        const char *what;
        OtherProcess::With with;
        QByteArray lines;
        SingleInstance::KeptOut why;
    };
    const std::vector<Case> cases{
        {"empty, held", OtherProcess::With::lockHeld, {}, SingleInstance::KeptOut::noAnswer},
        {"another host's, held", OtherProcess::With::lockHeld,
         lockLines(4242, "taldo-trainer", "otro-equipo", "0123456789abcdef0123456789abcdef"),
         SingleInstance::KeptOut::otherSession},
        {"naming a process that has it open", OtherProcess::With::fileOpen, {}, SingleInstance::KeptOut::noAnswer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        const QString lockFile = SingleInstance::lockPath(data.path());
        writeFile(lockFile, c.lines);
        const OtherProcess other(c.with, lockFile);
        if (c.with == OtherProcess::With::fileOpen)
            writeFile(lockFile, lockLines(other.pid(), "cat", here, QSysInfo::machineUniqueId()));
        const SingleInstance launch(data.path(), runtime.path(), {0ms, 0ms});
        EXPECT_EQ(launch.role(), SingleInstance::Role::keptOut);
        EXPECT_EQ(launch.keptOut(), c.why);
        EXPECT_TRUE(QFileInfo::exists(lockFile));
    }
}

// A copy of this program that ends slowly (LockStandIn.h), one step at a time.
class SlowlyEndingCopy {
public:
    explicit SlowlyEndingCopy(const QString &lockFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(lockStandInVariable, lockFile);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
        EXPECT_EQ(answer(), "held") << process.readAllStandardError().toStdString();
    }
    ~SlowlyEndingCopy()
    {
        process.closeWriteChannel();
        process.waitForFinished(taldo::test::hangGuardMs);
    }
    void step(const QByteArray &what)
    {
        process.write(what + '\n');
        EXPECT_EQ(answer(), what);
    }
    qint64 pid() const { return process.processId(); }

private:
    QByteArray answer()
    {
        while (!process.canReadLine() && process.waitForReadyRead(taldo::test::hangGuardMs)) {
        }
        return process.readLine().trimmed();
    }

    QProcess process;
};

// A copy lets go of its lock before it removes the file, as Qt's lock file
// does: a launch that looks in between finds a lock that nobody holds, named
// by a live copy of this program that no longer has the file open. However
// long that lasts, the launch waits for the copy to end instead of taking
// the file over, which the copy's remove would then take from it.
TEST_F(Launches, ALaunchWaitsForACopyThatEndsSlowly)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const QString lockFile = SingleInstance::lockPath(dataFolder());
    SlowlyEndingCopy ending(lockFile);

    // The same copy named by the file of another boot, another machine or
    // another host is no copy that runs here: that file is taken over.
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    const QByteArray otherMachine = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char *what;
        QByteArray lines;
    };
    const std::vector<Case> elsewhere{
        {"another boot", QByteArray::number(ending.pid()) + '\n' + program + '\n' + here + '\n' +
                             QSysInfo::machineUniqueId() + "\n00000000-0000-0000-0000-000000000000\n"},
        {"another machine", lockLines(ending.pid(), program, here, otherMachine)},
        {"another host", lockLines(ending.pid(), program, "otro-equipo", otherMachine)},
    };
    for (const Case &c : elsewhere) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        writeFile(SingleInstance::lockPath(data.path()), c.lines);
        EXPECT_EQ(SingleInstance(data.path(), runtime.path(), {0ms, 0ms}).role(), SingleInstance::Role::first);
    }

    ending.step("let go");
    // With no time to wait, the launch is kept out and opens nothing.
    {
        const SingleInstance hasty(dataFolder(), runtime.path(), {0ms, 0ms});
        EXPECT_EQ(hasty.role(), SingleInstance::Role::keptOut);
        EXPECT_EQ(hasty.keptOut(), SingleInstance::KeptOut::noAnswer);
    }
    EXPECT_TRUE(QFileInfo::exists(lockFile)) << "the copy's file is the copy's to remove";

    // One that may wait does, and starts once the copy has removed its file.
    taldo::test::LogCapture log;
    WaitingLaunch patient(dataFolder(), runtime.path());
    const std::atomic<bool> &decided = patient.decided;
    ASSERT_TRUE(until([&] { return decided || log.contains("waiting for its lock"); }));
    EXPECT_FALSE(decided) << "it took the lock file over";
    ending.step("remove");
    ASSERT_TRUE(until([&] { return decided.load(); }));
    EXPECT_EQ(patient.launch->role(), SingleInstance::Role::first);
    qint64 pid = 0;
    QString host;
    QString application;
    EXPECT_TRUE(QLockFile(lockFile).getLockInfo(&pid, &host, &application)) << "its lock file was removed";
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    // Its lock file keeps the next launch from making a second copy.
    EXPECT_NE(SingleInstance(dataFolder(), runtime.path(), {5s, 0ms}).role(), SingleInstance::Role::first);
    patient.run([&] { patient.launch.reset(); });
}

// The copy removes its lock file while it still holds it, and lets go of the
// lock after: no launch ever finds the file unheld before the copy's remove.
// The kernel tells the two apart, in order: the remove changes the file's
// links, and letting go closes it.
TEST_F(Launches, ACopyRemovesItsLockFileBeforeItLetsGoOfIt)
{
    auto copy = std::make_unique<SingleInstance>(dataFolder(), runtime.path());
    ASSERT_EQ(copy->role(), SingleInstance::Role::first);
    const QString lockFile = SingleInstance::lockPath(dataFolder());
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(lockFile).constData(), IN_ATTRIB | IN_CLOSE_WRITE), 0);
    copy.reset();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    std::vector<std::string> seen;
    alignas(struct inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(events + at);
            if (event->mask & IN_ATTRIB)
                seen.emplace_back("removed");
            if (event->mask & IN_CLOSE_WRITE)
                seen.emplace_back("let go");
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(seen, (std::vector<std::string>{"removed", "let go"}));
}

// The program itself, over the empty lock file of a launch cut off as it
// made it: it opens, and lets go of the lock as it ends.
TEST_F(Launches, TheApplicationOpensOverAnEmptyLockFile)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const QString lockFile = SingleInstance::lockPath(dataFolder());
    writeFile(lockFile, {});
    auto opened = launch(ending());
    ASSERT_TRUE(ended(*opened));
    const QByteArray said = opened->readAllStandardError();
    EXPECT_EQ(opened->exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("taking it over")) << said.toStdString();
    EXPECT_TRUE(said.contains("first frame drawn")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
}

// The lock file names the process and the host: it is the user's only,
// made so whatever the umask, and one an earlier version left readable by
// others is tightened, held or stale.
TEST_F(Launches, TheLockFileIsTheUsersOnly)
{
    const taldo::test::Umask usual;
    const QString lockFile = SingleInstance::lockPath(dataFolder());
    {
        const SingleInstance made(dataFolder(), runtime.path());
        ASSERT_EQ(made.role(), SingleInstance::Role::first);
        EXPECT_TRUE(userOnly(lockFile));
        EXPECT_EQ(::umask(022), 022) << "the umask is as it was";
    }

    // Held by an earlier version in another session, where it listens.
    QLockFile earlier(lockFile);
    ASSERT_TRUE(earlier.tryLock(0));
    ASSERT_TRUE(QFile::permissions(lockFile) & QFile::ReadOther);
    QTemporaryDir otherSession;
    QLocalServer there;
    ASSERT_TRUE(there.listen(SingleInstance::socketPath(dataFolder(), otherSession.path())));
    EXPECT_EQ(SingleInstance(dataFolder(), runtime.path()).role(), SingleInstance::Role::keptOut);
    EXPECT_TRUE(userOnly(lockFile));

    // Left by an earlier version that died: the same lines, another process's.
    QFile file(lockFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray lines = file.readAll();
    file.close();
    earlier.unlock();
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted(taldo::test::hangGuardMs));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(taldo::test::hangGuardMs));
    lines = QByteArray::number(deadPid) + lines.mid(lines.indexOf('\n'));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();
    ASSERT_TRUE(QFile::permissions(lockFile) & QFile::ReadOther);
    {
        const SingleInstance after(dataFolder(), runtime.path());
        EXPECT_EQ(after.role(), SingleInstance::Role::first);
        EXPECT_TRUE(userOnly(lockFile));
    }
}

} // namespace
} // namespace taldo::app::test
