#pragma once

#include <QObject>

class QDBusMessage;

class QDBusServiceWatcher;

namespace taldo::ble {

// Tells when bluetoothd comes or goes on the system bus, when an adapter
// appears or disappears under it, and when any adapter's power changes (Qt's
// local device follows one adapter only). Qt's local device says neither: it goes
// quietly invalid when its adapter is unplugged, and a daemon that dies takes
// every connection with it without a signal.
// Home: the thread that makes it; signals arrive there.
class BluezWatch final : public QObject {
    Q_OBJECT

public:
    explicit BluezWatch(QObject *parent = nullptr);

signals:
    // The daemon that owned every adapter and connection has gone.
    void daemonLost();
    // A daemon is there now (a new one, or the first).
    void daemonFound();
    // An adapter's object (its path) was added or removed.
    void adapterAdded(const QString &path);
    void adapterRemoved(const QString &path);
    // An adapter's radio went on or off (switched, or rfkill).
    void adapterPowerChanged(const QString &path);

private slots:
    void onInterfacesAdded(const QDBusMessage &message);
    void onInterfacesRemoved(const QDBusMessage &message);
    void onPropertiesChanged(const QDBusMessage &message);

private:
    QDBusServiceWatcher *m_daemon = nullptr;
};

} // namespace taldo::ble
