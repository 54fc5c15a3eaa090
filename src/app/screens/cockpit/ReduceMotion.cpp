/*
 * Asks the desktop over D-Bus whether animations are enabled and turns the answer into a flag QML
 * can bind to. The constructor hands a callback to the preference, and each failure on the way
 * becomes an empty answer, which leaves the flag off. create() gives QML one shared instance, so a
 * replacement must be set before its first use.
 */
#include "app/screens/cockpit/ReduceMotion.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace taldo::app {

std::optional<bool> PortalMotionPreference::fromReply(const QVariant &reply)
{
    // A boolean inside two variants takes two passes; the limit bounds the unwrapping, and
    // anything still wrapped after four counts as no answer.
    QVariant value = reply;
    // Older portals answer with a variant inside the variant.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

void PortalMotionPreference::readEnableAnimations(std::function<void(std::optional<bool>)> done)
{
    auto bus = QDBusConnection::sessionBus();
    // Here the callback runs before this method returns; with a bus it runs later, from the event
    // loop.
    if (!bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    message << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    // No reply within 2000 ms arrives as an error, hence as an empty answer. The watcher has no
    // parent and deletes itself, deferred because it is still emitting its signal.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 2000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *call) {
                         const QDBusPendingReply<QDBusVariant> reply = *call;
                         done(reply.isError() ? std::nullopt : fromReply(QVariant::fromValue(reply.value())));
                         call->deleteLater();
                     });
}

namespace {
// Becomes null when the object is destroyed, so create() never returns a dangling pointer.
QPointer<ReduceMotion> instance;
}

void ReduceMotion::setInstance(ReduceMotion *reduceMotion) { instance = reduceMotion; }

ReduceMotion *ReduceMotion::create(QQmlEngine *, QJSEngine *)
{
    if (!instance) {
        static PortalMotionPreference portal;
        instance = new ReduceMotion(portal, QCoreApplication::instance());
    }
    // Keeps the QML engine from deleting an object that belongs to C++.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

ReduceMotion::ReduceMotion(MotionPreference &preference, QObject *parent) : QObject(parent)
{
    // The answer may come after this object is gone, so the callback holds a guarded pointer.
    preference.readEnableAnimations([self = QPointer<ReduceMotion>(this)](std::optional<bool> enabled) {
        if (!self)
            return;
        // True only for an actual "false"; an empty optional does not equal false.
        const bool on = enabled == false;
        if (on != self->on_) {
            self->on_ = on;
            emit self->onChanged();
        }
    });
}

} // namespace taldo::app
