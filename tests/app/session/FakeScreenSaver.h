/*
 * Lets a test read back what a client asked of the screen saver. The constructor launches the mock
 * on the base class's bus, waits for its service name and only then adds the two methods. After
 * that, clients call the service over `bus()`, `calls` fetches the log over the same connection
 * and `methods` reduces it to names.
 */
#pragma once

// The desktop's screen saver on a private bus: python-dbusmock serving
// org.freedesktop.ScreenSaver with Inhibit (answering cookie 7) and
// UnInhibit, and its record of the calls. Started by the constructor and
// ended by pid; a fixture that cannot start throws, which fails the test.

#include "session/sleep/FakeLogind.h"
#include "support/HangGuard.h"

#include <QDBusArgument>

namespace taldo::app::test {

class FakeScreenSaver : public session::testing::PrivateBus {
public:
    struct Call {
        std::string method;
        QVariantList args;
    };

    FakeScreenSaver()
    {
        auto env = QProcessEnvironment::systemEnvironment();
        // The mock finds its bus through this variable; with the inherited value it would register
        // on the desktop's own session bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
        m_mock.setProcessEnvironment(env);
        m_mock.setProgram(QStringLiteral("/usr/bin/python3"));
        // Name, object path and interface, in this order; the interface is spelled like the
        // service name, so `service()` appears twice.
        m_mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), service(), path(), service()});
        m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock.start();
        if (!m_mock.waitForStarted(taldo::test::hangGuardMs))
            throw std::runtime_error("python3 -m dbusmock did not start (run scripts/install-deps)");
        // An early exit also ends the wait, so a mock that dies at once does not use up the whole
        // timeout. That is why the process state is checked again below.
        const bool up = session::testing::waitFor([this] {
            return m_mock.state() != QProcess::Running || bus().interface()->isServiceRegistered(service()).value();
        });
        if (!up || m_mock.state() != QProcess::Running)
            throw std::runtime_error("the fake screen saver did not come up on the private bus");
        // The arguments are interface, name, input signature, output signature and the Python
        // body, whose `ret` becomes the reply: two strings in, one unsigned integer out.
        mock(QStringLiteral("AddMethod"), {QString(), QStringLiteral("Inhibit"), QStringLiteral("ss"), QStringLiteral("u"),
                                           QStringLiteral("ret = 7")});
        mock(QStringLiteral("AddMethod"),
             {QString(), QStringLiteral("UnInhibit"), QStringLiteral("u"), QString(), QString()});
    }
    // Runs before the base class's destructor, so the mock is ended while its bus object still
    // exists.
    ~FakeScreenSaver() override { end(m_mock); }

    std::vector<Call> calls()
    {
        const QDBusMessage reply = mock(QStringLiteral("GetCalls"), {});
        std::vector<Call> out;
        const auto list = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
        list.beginArray();
        while (!list.atEnd()) {
            // The time is dropped, but it comes first in each entry and must be read to reach the
            // name.
            qulonglong time = 0;
            QString method;
            QVariantList args;
            list.beginStructure();
            list >> time >> method >> args;
            list.endStructure();
            out.push_back({method.toStdString(), args});
        }
        list.endArray();
        return out;
    }

    // The methods called, in order.
    std::vector<std::string> methods()
    {
        std::vector<std::string> out;
        for (const Call &call : calls())
            out.push_back(call.method);
        return out;
    }

private:
    static QString service() { return QStringLiteral("org.freedesktop.ScreenSaver"); }
    static QString path() { return QStringLiteral("/org/freedesktop/ScreenSaver"); }

    QDBusMessage mock(const QString &method, const QVariantList &args)
    {
        auto call = QDBusMessage::createMethodCall(service(), path(), QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(args);
        // Blocks until the reply, so a method added in the constructor exists before the next
        // step.
        const auto reply = bus().call(call);
        if (reply.type() == QDBusMessage::ErrorMessage)
            throw std::runtime_error(method.toStdString() + " failed: " + reply.errorMessage().toStdString());
        return reply;
    }

    QProcess m_mock;
};

} // namespace taldo::app::test
