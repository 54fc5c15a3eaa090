#pragma once

#include <QDBusConnection>
#include <QObject>

namespace taldo::app {

// Tells when the computer has woken from sleep: logind's PrepareForSleep
// with false on the given (system) bus. Without a bus or logind it logs one
// line and never signals. Main thread.
class WakeWatcher : public QObject {
    Q_OBJECT
public:
    explicit WakeWatcher(QDBusConnection bus, QObject *parent = nullptr);

signals:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool start);
};

} // namespace taldo::app
