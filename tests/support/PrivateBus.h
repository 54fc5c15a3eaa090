#pragma once

#include "support/HangGuard.h"
#include "support/LoopbackServer.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace taldo::test {

// A private D-Bus bus: dbus-daemon started by the constructor and ended by
// its pid. A bus that cannot start throws, which fails the test.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon.setProgram("dbus-daemon");
        daemon.setArguments({"--session", "--nofork", "--print-address=1"});
        daemon.start();
        if (!daemon.waitForStarted(hangGuardMs))
            throw std::runtime_error("dbus-daemon did not start (run scripts/install-deps)");
        pumpUntil([this] { return daemon.canReadLine(); });
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString &name : names)
            QDBusConnection::disconnectFromBus(name);
        daemon.terminate();
        if (!daemon.waitForFinished(5'000))
            daemon.kill();
        daemon.waitForFinished(5'000);
    }

    // A connection of its own, named `name` in this process.
    QDBusConnection connect(const QString &name)
    {
        names.append(name);
        return QDBusConnection::connectToBus(address, name);
    }

    QProcess daemon;
    QString address;
    QStringList names;
};

} // namespace taldo::test
