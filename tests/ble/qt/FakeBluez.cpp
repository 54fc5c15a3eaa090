/*
 * Starts a dbus-daemon and a python-dbusmock process that owns org.bluez on it, and sends that
 * process commands over D-Bus. start() launches the daemon, publishes its address through the
 * environment, then launches the mock and waits for its bus name; restart() replaces the mock
 * alone, so the bus connection carries on. The static helpers go through
 * QDBusConnection::systemBus() and reach the mock only after start() has succeeded.
 */
#include "support/HangGuard.h"
#include "support/TestPaths.h"
#include "FakeBluez.h"

#include <QBluetoothAddress>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace taldo::ble::test {

namespace {
FakeBluez *g_running = nullptr;
} // namespace

FakeBluez::FakeBluez()
{
    g_running = this;
}

FakeBluez &FakeBluez::running()
{
    return *g_running;
}

std::optional<std::string> FakeBluez::start()
{
    if (auto failure = startBus())
        return failure;
    // restart() passes this same path, which is how a new process finds the devices the old one
    // stored.
    const auto state = QJsonDocument(QJsonObject{{"state", m_stateDir.filePath("devices.json")}}).toJson();
    if (auto failure = startBluez(QString::fromUtf8(state)))
        return failure;
    auto add = QDBusMessage::createMethodCall("org.bluez", "/", "org.bluez.Mock", "AddAdapter");
    add << QStringLiteral("hci0") << QStringLiteral("taldo-test");
    const auto reply = QDBusConnection::systemBus().call(add);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return "the fake refused an adapter: " + reply.errorMessage().toStdString();
    return std::nullopt;
}

void FakeBluez::crash()
{
    // SIGKILL leaves the process no chance to clean up on the bus. The wait lets it end before
    // restart() replaces the QProcess.
    m_bluez->kill();
    m_bluez->waitForFinished(taldo::test::hangGuardMs);
}

std::optional<std::string> FakeBluez::restart()
{
    crash();
    m_bluez = std::make_unique<QProcess>();
    const auto parameters = QJsonDocument(QJsonObject{{"state", m_stateDir.filePath("devices.json")},
                                                      {"adapter", "hci0"},
                                                      {"address", adapterAddress}})
                                .toJson();
    return startBluez(QString::fromUtf8(parameters));
}

namespace {

// The fake dies with the test, even one killed by its time limit.
void dieWithParent(QProcess &process)
{
    // The modifier runs in the child between fork and exec, so it must be set before start(); the
    // setting survives the exec. Linux sends the signal when the thread that started the child
    // ends, so that thread has to live as long as the fake.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

std::optional<std::string> FakeBluez::startBus()
{
    dieWithParent(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!m_daemon.waitForStarted(taldo::test::hangGuardMs))
        return "dbus-daemon did not start: " + m_daemon.errorString().toStdString();
    // Output can arrive in pieces, so this waits for a whole line; the time limit applies to each
    // wait, not to their sum.
    while (!m_daemon.canReadLine())
        if (!m_daemon.waitForReadyRead(taldo::test::hangGuardMs))
            return std::string("dbus-daemon printed no address");
    const auto address = m_daemon.readLine().trimmed();
    // This has to precede the first systemBus() call, as Qt opens that connection once and keeps
    // it. The mock gets the address too: startBluez() copies the environment after this, and
    // --system makes it use the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    // Without it Qt drives LE through kernel sockets instead of BlueZ's D-Bus API.
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    return std::nullopt;
}

std::optional<std::string> FakeBluez::startBluez(const QString &parameters)
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return "cannot open the private bus: " + bus.lastError().message().toStdString();
    QDBusServiceWatcher watcher(QStringLiteral("org.bluez"), bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    // Three things end the wait: the name appears, the process exits early, or time runs out. The
    // loop does not tell which, so the name is looked up again afterwards.
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(m_bluez.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(taldo::test::hangGuard, &loop, &QEventLoop::quit);

    auto &bluez = *m_bluez;
    dieWithParent(bluez);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYENV_VERSION"), QStringLiteral("system"));
    bluez.setProcessEnvironment(environment);
    bluez.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bluez.setStandardOutputFile(QProcess::nullDevice());
    bluez.start(QStringLiteral("python3"), {"-m", "dbusmock", "--system", "-t",
                                            taldo::test::qFixturePath("ble/fake_bluez.py"), "-p", parameters});
    if (!bluez.waitForStarted(taldo::test::hangGuardMs))
        return "python3 -m dbusmock did not start: " + bluez.errorString().toStdString();
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")))
        loop.exec();
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")))
        return std::string("org.bluez did not appear (is python3-dbusmock installed?)");
    return std::nullopt;
}

void FakeBluez::stop()
{
    // The mock goes before the bus it is connected to. Processes that are not running are skipped,
    // so the destructor's call after an explicit stop() does nothing.
    for (auto *process : {m_bluez.get(), &m_daemon}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

void FakeBluez::call(const char *method, const QVariantList &arguments)
{
    auto message = QDBusMessage::createMethodCall("org.bluez", "/", "org.bluez.Mock", method);
    message.setArguments(arguments);
    const auto reply = QDBusConnection::systemBus().call(message);
    // ASSERT_EQ returns from this function only: the test is marked as failed, but the caller
    // carries on.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method << ": " << reply.errorMessage().toStdString();
}

core::Uuid FakeBluez::addDevice(const std::string &json)
{
    // Counts up for the whole test program: the first device gets C0:00:00:00:00:01, the next
    // C0:00:00:00:00:02. The two top bits of 0xC0 are set, as Bluetooth requires of a static
    // random address.
    static std::uint64_t next = 0xC00000000001;
    const BluezIdentity identity{next++, BluezIdentity::AddressType::randomAddress};
    call("AddLEDevice", {QBluetoothAddress(identity.address).toString(), QString::fromStdString(json)});
    return identity.uuid();
}

QString FakeBluez::address(const core::Uuid &id)
{
    const auto identity = BluezIdentity::fromUuid(id);
    return identity ? QBluetoothAddress(identity->address).toString() : QString();
}

std::vector<std::vector<std::uint8_t>> FakeBluez::writes(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                                                         const core::blecodec::BLEUUID &characteristic)
{
    auto message = QDBusMessage::createMethodCall("org.bluez", "/", "org.bluez.Mock", "Writes");
    message << address(id) << uuidText(service) << uuidText(characteristic);
    const auto reply = QDBusConnection::systemBus().call(message);
    std::vector<std::vector<std::uint8_t>> out;
    // A failed call gives the same empty list as a characteristic without writes.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    for (const auto &write : qdbus_cast<QList<QByteArray>>(reply.arguments().at(0)))
        out.emplace_back(write.begin(), write.end());
    return out;
}

} // namespace taldo::ble::test
