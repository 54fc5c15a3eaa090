/*
 * Turns logind's sleep signal into an ordered run of ride callbacks. The D-Bus slot only notes the
 * new state and queues it; the detached coroutine serve() takes the queue one event at a time,
 * awaits the matching callback and then releases or takes the inhibitor. The observer can be
 * destroyed while serve() is still working.
 */
#include "session/SleepObserver.h"

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace taldo::session {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");

// An exception from a step is logged and goes no further, so serve() still releases or retakes the
// inhibitor and handles later events. The step is held by reference, which works because serve()
// awaits this task while the ride lives in its own frame.
QCoro::Task<> runLogged(const std::function<QCoro::Task<>()> &step, const char *name)
{
    try {
        auto task = step();
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(runtime::lcSession) << name << "failed:" << e.what();
    }
}

} // namespace

SleepObserver::SleepObserver(Ride ride, QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    auto [sender, channel] = runtime::Channel<bool>::make(runtime::Buffering::unbounded());
    m_signals = std::move(sender);
    runtime::detach(serve(std::move(channel), std::move(ride), QPointer<SleepObserver>(this)), "sleep observer",
                    runtime::lcSession);
    if (!m_bus.isConnected() ||
        !m_bus.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)))) {
        noteLogindMissing(m_bus.lastError().message());
        return;
    }
    takeInhibitor();
}

SleepObserver::~SleepObserver()
{
    if (m_bus.isConnected())
        m_bus.disconnect(service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    m_signals.finish();
}

void SleepObserver::prepareForSleep(bool start)
{
    // Set at once, while the queued event may still wait behind a slow callback. If a new sleep
    // arrives during `wake`, takeInhibitor() already sees it and takes nothing.
    m_sleeping = start;
    m_signals.send(start);
}

// Static, with its own copy of the ride and a guarded pointer: after each await the observer may
// be gone, so `self` is tested again before use.
QCoro::Task<> SleepObserver::serve(runtime::Channel<bool> events, Ride ride, QPointer<SleepObserver> self)
{
    while (auto start = co_await events.next()) {
        if (*start) {
            co_await runLogged(ride.willSleep, "pausing the ride before sleep");
            if (self)
                self->releaseInhibitor();
        } else {
            co_await runLogged(ride.wake, "waking the ride");
            if (self)
                self->takeInhibitor();
        }
    }
}

// Dropping the descriptor closes it, which is how logind learns that the delay is over.
void SleepObserver::releaseInhibitor() { m_inhibitor.reset(); }

void SleepObserver::takeInhibitor()
{
    // The pending flag covers the time between call and reply, when m_inhibitor is still empty and
    // a second call would otherwise go out.
    if (m_inhibitor || m_inhibitPending || m_sleeping || !m_bus.isConnected())
        return;
    m_inhibitPending = true;
    auto call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("TALDO Trainer")
         << QStringLiteral("Guardar el recorrido antes de suspender") << QStringLiteral("delay");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Cleared before the error check, so a failed request can be tried again after the next
        // wake.
        m_inhibitPending = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            noteLogindMissing(reply.error().message());
            return;
        }
        // A sleep began while the call was on its way: it must not wait for us.
        if (!m_sleeping)
            m_inhibitor = reply.value();
    });
}

void SleepObserver::noteLogindMissing(const QString &why)
{
    if (std::exchange(m_missingLogged, true))
        return;
    qCWarning(runtime::lcSession) << "logind is not available; the ride will not be paused before the computer sleeps:"
                                  << why;
}

} // namespace taldo::session
