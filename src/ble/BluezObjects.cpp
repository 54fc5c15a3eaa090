/*
 * Takes a snapshot of bluetoothd's object tree over D-Bus and picks the adapters or the devices
 * out of it. Each query makes its own blocking call and keeps nothing afterwards; it filters
 * objects by interface name and skips those without a usable address. A daemon that does not
 * answer looks the same as one that manages no objects.
 */
#include "ble/BluezObjects.h"

#include <QBluetoothAddress>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

namespace taldo::ble {

namespace {

using Objects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;

// Every object bluetoothd manages with its interfaces' properties; empty
// when it does not answer within a second.
Objects managedObjects()
{
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                               QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                               QStringLiteral("GetManagedObjects"));
    // Blocks the calling thread for up to 1000 ms. A timeout or bus error comes back as a message
    // of another type, which the next check turns into an empty map.
    const auto reply = QDBusConnection::systemBus().call(call, QDBus::Block, 1000);
    Objects out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const auto argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        argument.beginMapEntry();
        argument >> path >> interfaces;
        argument.endMapEntry();
        out.insert(path, interfaces);
    }
    argument.endMap();
    return out;
}

} // namespace

std::vector<BluezObjects::Adapter> BluezObjects::adapters()
{
    std::vector<Adapter> out;
    const auto objects = managedObjects();
    // QMap iterates in key order, which gives the path order the header promises.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const auto adapter = it->constFind(QStringLiteral("org.bluez.Adapter1"));
        if (adapter == it->constEnd())
            continue;
        // A missing or malformed Address parses to a null address, and the object is left out.
        const QBluetoothAddress address(adapter->value(QStringLiteral("Address")).toString());
        if (!address.isNull())
            out.push_back({it.key().path().toStdString(), address.toUInt64(),
                           adapter->value(QStringLiteral("Powered")).toBool()});
    }
    return out;
}

std::vector<BluezObjects::Device> BluezObjects::devices()
{
    std::vector<Device> out;
    const auto objects = managedObjects();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const auto &interfaces = *it;
        const auto device = interfaces.constFind(QStringLiteral("org.bluez.Device1"));
        if (device == interfaces.constEnd())
            continue;
        const QBluetoothAddress address(device->value(QStringLiteral("Address")).toString());
        if (address.isNull())
            continue;
        Device entry;
        entry.identity.address = address.toUInt64();
        // Anything other than "random", a missing property included, counts as a public address.
        entry.identity.type = device->value(QStringLiteral("AddressType")).toString() == QStringLiteral("random")
                                  ? BluezIdentity::AddressType::randomAddress
                                  : BluezIdentity::AddressType::publicAddress;
        // An absent and an empty name are treated alike: entry.name stays unset.
        const auto name = device->value(QStringLiteral("Name")).toString();
        if (!name.isEmpty())
            entry.name = name.toStdString();
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace taldo::ble
