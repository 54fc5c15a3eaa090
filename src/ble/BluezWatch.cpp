#include "ble/BluezWatch.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

namespace taldo::ble {

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");

} // namespace

BluezWatch::BluezWatch(QObject *parent) : QObject(parent)
{
    auto bus = QDBusConnection::systemBus();
    m_daemon = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(m_daemon, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                         if (!oldOwner.isEmpty())
                             emit daemonLost();
                         if (!newOwner.isEmpty())
                             emit daemonFound();
                     });
    // Matched by name, not by owner: the signals of the next daemon arrive too.
    bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
                SLOT(onInterfacesAdded(QDBusMessage)));
    bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                SLOT(onInterfacesRemoved(QDBusMessage)));
}

void BluezWatch::onInterfacesAdded(const QDBusMessage &message)
{
    // (object path, interfaces with their properties)
    const auto arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    QMap<QString, QVariantMap> interfaces;
    arguments.at(1).value<QDBusArgument>() >> interfaces;
    if (interfaces.contains(kAdapter))
        emit adapterAdded(arguments.at(0).value<QDBusObjectPath>().path());
}

void BluezWatch::onInterfacesRemoved(const QDBusMessage &message)
{
    // (object path, interface names)
    const auto arguments = message.arguments();
    if (arguments.size() >= 2 && arguments.at(1).toStringList().contains(kAdapter))
        emit adapterRemoved(arguments.at(0).value<QDBusObjectPath>().path());
}

} // namespace taldo::ble
