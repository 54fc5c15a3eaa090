/*
 * Turns BlueZ's bus traffic into Qt signals about the daemon and its adapters. The constructor
 * subscribes to owner changes of the service name and to three D-Bus signals; the private slots
 * unpack each raw message, drop what does not concern an adapter and emit the object path. No
 * state is kept between messages, and a power change is announced without its new value, so a
 * receiver has to read that itself.
 */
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
    // When one daemon directly replaces another, both names are set and daemonLost goes out before
    // daemonFound. Only changes are reported: a daemon already running at construction causes no
    // daemonFound.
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
    // The slots are given as strings and looked up at run time, so a renamed slot still compiles
    // but its signal no longer arrives.
    bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                SLOT(onInterfacesRemoved(QDBusMessage)));
    // Every adapter's, whatever its path; only changes of Adapter1 match.
    bus.connect(kService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), {kAdapter}, QString(), this,
                SLOT(onPropertiesChanged(QDBusMessage)));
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
    // The names are a plain string list, so unlike the nested map of InterfacesAdded they need no
    // QDBusArgument extraction.
    if (arguments.size() >= 2 && arguments.at(1).toStringList().contains(kAdapter))
        emit adapterRemoved(arguments.at(0).value<QDBusObjectPath>().path());
}

} // namespace taldo::ble

namespace taldo::ble {

void BluezWatch::onPropertiesChanged(const QDBusMessage &message)
{
    // (interface, changed properties, invalidated names)
    const auto arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != kAdapter)
        return;
    QVariantMap changed;
    arguments.at(1).value<QDBusArgument>() >> changed;
    const bool invalidated = arguments.size() >= 3 && arguments.at(2).toStringList().contains(QStringLiteral("Powered"));
    // A property may be listed as invalidated instead of sent with a value; both count as a
    // change. The arguments hold no object path, so the message's own path names the adapter.
    if (changed.contains(QStringLiteral("Powered")) || invalidated)
        emit adapterPowerChanged(message.path());
}

} // namespace taldo::ble
