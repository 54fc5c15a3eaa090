/*
 * Turns logind's two-sided sleep signal into a single notice after waking. The constructor
 * subscribes once and logs a failed subscription; from then on D-Bus calls the slot directly.
 */
#include "app/models/WakeWatcher.h"

#include "runtime/LogCategories.h"

namespace taldo::app {

WakeWatcher::WakeWatcher(QDBusConnection bus, QObject *parent) : QObject(parent)
{
    const bool watching = bus.isConnected() &&
                          bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                      QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    if (!watching)
        qCInfo(runtime::lcApp) << "no system bus: waking from sleep is not watched";
}

void WakeWatcher::prepareForSleep(bool start)
{
    // PrepareForSleep comes with true just before sleep and with false after it, so true is
    // ignored.
    if (!start)
        emit woke();
}

} // namespace taldo::app
