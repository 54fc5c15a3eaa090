/*
 * Both constructors feed one shared State through publish, which stores a changed flag and sends
 * it to the listeners. The monitor callback and the feed coroutine hold that State weakly and
 * never refer to the object itself, so a report that arrives after destruction finds no State and
 * is dropped.
 */
#include "sync/Reachability.h"

#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QNetworkInformation>

namespace taldo::sync {
namespace {

// Unknown, local and site reachability count as usable too; only a reported disconnect does not.
bool isUsable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

QNetworkInformation *loadedMonitor()
{
    if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::loadBackendByName(u"glib"))
        return QNetworkInformation::instance();
    return nullptr;
}

} // namespace

Reachability::Reachability()
{
    QNetworkInformation *monitor = loadedMonitor();
    if (!monitor) {
        qCInfo(runtime::lcSync, "no network information backend: taken as online");
        return;
    }
    std::weak_ptr<State> weak = m_state;
    m_monitor = QObject::connect(monitor, &QNetworkInformation::reachabilityChanged, monitor,
                                 [weak](QNetworkInformation::Reachability reachability) {
                                     if (auto state = weak.lock())
                                         publish(*state, isUsable(reachability));
                                 });
    // Read after connecting, so a change in between is not missed; a flag reported twice is
    // dropped by publish.
    publish(*m_state, isUsable(monitor->reachability()));
}

Reachability::Reachability(runtime::Channel<bool> updates, bool initial)
{
    // Set without the lock, as nothing else can reach the state yet.
    m_state->isOnline = initial;
    auto feed = [updates = std::move(updates), weak = std::weak_ptr<State>(m_state),
                 stop = m_feeder.get_token()]() mutable -> QCoro::Task<void> {
        try {
            // An empty result from next ends the loop; a cancellation ends it through the handler
            // below.
            while (const auto online = co_await updates.next(stop))
                if (auto state = weak.lock())
                    publish(*state, *online);
        } catch (const runtime::CancelledError &) {
        }
    };
    runtime::detach(std::move(feed), "reachability feed", runtime::lcSync);
}

Reachability::~Reachability()
{
    // Does nothing for a fed object, whose connection was never made.
    QObject::disconnect(m_monitor);
    m_feeder.request_stop();
    m_state->listeners.finish();
}

bool Reachability::isOnline() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->isOnline;
}

runtime::Channel<bool> Reachability::changes()
{
    return m_state->listeners.subscribe(runtime::Buffering::newestOnly());
}

void Reachability::publish(State &state, bool online)
{
    // Sending never waits nor runs a listener's code, so it may happen under
    // the lock, which keeps the listeners' order that of the changes.
    std::lock_guard lock(state.mutex);
    if (state.isOnline == online)
        return;
    state.isOnline = online;
    state.listeners.send(online);
}

} // namespace taldo::sync
