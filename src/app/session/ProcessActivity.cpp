/*
 * Keeps the display awake for the object's lifetime by asking the desktop's screen saver service
 * over D-Bus. The constructor sends Inhibit without waiting, and the reply brings the cookie that
 * UnInhibit must hand back. Object and reply handler share one State, so whichever of destructor
 * and reply comes second releases the inhibitor.
 */
#include "app/session/ProcessActivity.h"

#include "runtime/LogCategories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <optional>

namespace taldo::app {

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage call(const QString &method)
{
    // The interface has the same name as the service, hence `service` twice.
    return QDBusMessage::createMethodCall(service, path, service, method);
}

} // namespace

struct ProcessActivity::State {
    QDBusConnection bus;
    std::optional<uint> cookie;
    bool released = false;

    // Needs a cookie: callers check or set it first. The reply is not awaited.
    void uninhibit() const
    {
        QDBusMessage message = call(QStringLiteral("UnInhibit"));
        message << *cookie;
        bus.asyncCall(message);
    }
};

ProcessActivity::ProcessActivity(QDBusConnection bus, const QString &reason)
    : m_state(std::make_shared<State>(State{bus, std::nullopt, false}))
{
    if (!bus.isConnected()) {
        qCInfo(runtime::lcSession) << "no session bus: the display may sleep during the ride";
        return;
    }
    QDBusMessage message = call(QStringLiteral("Inhibit"));
    message << QStringLiteral("taldo-trainer") << reason;
    // Has no parent, so it outlives this object and still receives a late reply; the handler
    // deletes it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [state = m_state](QDBusPendingCallWatcher *done) {
                         done->deleteLater();
                         const QDBusPendingReply<uint> reply = *done;
                         if (reply.isError()) {
                             qCInfo(runtime::lcSession, "display not kept awake: %s",
                                    qPrintable(reply.error().message()));
                             return;
                         }
                         state->cookie = reply.value();
                         // The ride ended before the reply: without this the inhibitor would stay
                         // held with nobody left to release it.
                         if (state->released)
                             state->uninhibit();
                     });
}

// False while the request is pending, and after it failed.
bool ProcessActivity::holdsInhibitor() const { return m_state->cookie.has_value(); }

ProcessActivity::~ProcessActivity()
{
    // With no cookie yet, the flag leaves the release to the reply handler.
    m_state->released = true;
    if (m_state->cookie)
        m_state->uninhibit();
}

} // namespace taldo::app
