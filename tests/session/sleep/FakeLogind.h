/*
 * Gives sleep tests a login manager they control, without touching the machine's own. PrivateBus
 * brings up the bus and connects to it, then FakeLogind starts the mock against that address, so
 * the base class must be complete first. A test emits PrepareForSleep through the mock and uses
 * SleepSignals to wait for its delivery, because the signal reaches receivers only while the event
 * loop runs. Everything that waits for a condition goes through waitFor, which needs a
 * QCoreApplication.
 */
#pragma once

// A private D-Bus bus with a fake logind on it: dbus-daemon, and
// python-dbusmock's logind template serving org.freedesktop.login1 there.
// Both are started by the constructor and ended by their pids. A fixture
// that cannot start throws, which fails the test.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "runtime/Executor.h"
#include "support/HangGuard.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace taldo::session::testing {

// Runs the event loop until `done` holds; false once the hang guard runs out.
inline bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(taldo::test::hangGuard);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running any events, and one met during the last pass still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Counts the PrepareForSleep signals a connection receives. Connected before
// the observer, it sees each signal before the observer does.
class SleepSignals : public QObject {
    Q_OBJECT
public:
    explicit SleepSignals(QDBusConnection bus)
    {
        // This form of connect finds the slot by its signature text, so seen must stay a slot that
        // takes one bool, matching the signal's single boolean argument.
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(seen(bool)));
    }
    int count = 0;

    // Waits until `n` signals have arrived, then lets every receiver handle them.
    bool waitForCount(int n)
    {
        // `n` is the total since construction, not the number of new signals: after one sleep and
        // one wake, wait for 2.
        const bool arrived = waitFor([&] { return count >= n; });
        // The count can reach `n` before later receivers have had their turn. One more pass
        // delivers to them, and runPending then runs the work they queued.
        QCoreApplication::processEvents();
        runtime::runPending();
        return arrived;
    }

public Q_SLOTS:
    void seen(bool) { ++count; }
};

// Owns the daemon process and a named connection to it. Construction either ends with a connected
// bus or throws.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        // With --nofork the daemon stays the process that QProcess started, so ending that process
        // ends the bus. The address is printed to standard output, where it is read below.
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(taldo::test::hangGuardMs))
            throw std::runtime_error("dbus-daemon did not start (run scripts/install-deps)");
        if (!waitFor([this] { return m_daemon.canReadLine(); }))
            throw std::runtime_error("dbus-daemon printed no address");
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // Qt hands back the existing connection when a name is reused, so each bus in the process
        // gets its own: fake-system-bus-1, then fake-system-bus-2.
        static int count = 0;
        m_name = QStringLiteral("fake-system-bus-%1").arg(++count);
        m_bus = QDBusConnection::connectToBus(m_address, m_name);
        if (!m_bus.isConnected())
            throw std::runtime_error("cannot connect to the private bus: " + m_bus.lastError().message().toStdString());
    }
    virtual ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(m_name);
        end(m_daemon);
    }

    QDBusConnection bus() const { return m_bus; }
    const QString &address() const { return m_address; }

protected:
    // Asks first and kills only after five seconds without an exit, so teardown can block for up
    // to ten. A process that never started or has already exited is skipped.
    static void end(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate(); // SIGTERM to its pid
        if (!process.waitForFinished(5'000)) {
            process.kill();
            process.waitForFinished(5'000);
        }
    }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_name;
    // QDBusConnection has no default constructor; the constructor body replaces this value once
    // the address is known.
    QDBusConnection m_bus{QString()};
};

class FakeLogind : public PrivateBus {
public:
    // Holds the four text fields of a logind inhibitor. The defaulted comparison lets a test match
    // a whole list at once.
    struct Inhibitor {
        std::string what, who, why, mode;
        friend bool operator==(const Inhibitor &, const Inhibitor &) = default;
    };

    FakeLogind()
    {
        auto env = QProcessEnvironment::systemEnvironment();
        // The mock is started with --system, and this variable makes the system bus mean the
        // private one, for that child process only.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address());
        m_mock.setProcessEnvironment(env);
        m_mock.setProgram(QStringLiteral("/usr/bin/python3"));
        m_mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                             QStringLiteral("-t"), QStringLiteral("logind")});
        m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock.start();
        if (!m_mock.waitForStarted(taldo::test::hangGuardMs))
            throw std::runtime_error("python3 -m dbusmock did not start (run scripts/install-deps)");
        // Also ends the wait when the mock exits, so a failed start shows at once instead of after
        // the hang guard. That is why the state is checked again below.
        const bool up = waitFor([this] {
            return m_mock.state() != QProcess::Running ||
                   bus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value();
        });
        if (!up || m_mock.state() != QProcess::Running)
            throw std::runtime_error("the fake logind did not come up on the private bus");
    }
    // Runs before the base destructor, so the mock is stopped while its bus still exists.
    ~FakeLogind() override { end(m_mock); }

    void emitPrepareForSleep(bool start)
    {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                   QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        // EmitSignal takes the interface, the signal name, its signature and an array of variants,
        // so the bool is wrapped in a QDBusVariant. The call returns with the mock's reply; the
        // receivers still need the event loop to run.
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
             << QStringLiteral("b") << QVariantList{QVariant::fromValue(QDBusVariant(start))};
        const auto reply = bus().call(call);
        if (reply.type() == QDBusMessage::ErrorMessage)
            throw std::runtime_error("EmitSignal failed: " + reply.errorMessage().toStdString());
    }

    std::vector<Inhibitor> inhibitors()
    {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                   QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("ListInhibitors"));
        const auto reply = bus().call(call);
        if (reply.type() == QDBusMessage::ErrorMessage)
            throw std::runtime_error("ListInhibitors failed: " + reply.errorMessage().toStdString());
        std::vector<Inhibitor> out;
        const auto list = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            // Values must be read in the order and types of the reply's structure, so uid and pid
            // are taken out even though they are not kept.
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            out.push_back({what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString()});
        }
        list.endArray();
        return out;
    }

private:
    QProcess m_mock;
};

} // namespace taldo::session::testing
