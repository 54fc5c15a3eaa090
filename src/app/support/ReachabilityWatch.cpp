/*
 * Forwards channel values to a callback from a detached coroutine.
 */
#include "app/support/ReachabilityWatch.h"

#include "runtime/Tasks.h"

#include <QPointer>

namespace taldo::app {

void ReachabilityWatch::watch(runtime::Channel<bool> changes, QObject *receiver,
                              std::function<void(bool online)> changed)
{
    m_stop.request_stop();
    // A requested stop is permanent, so the next loop needs a fresh source.
    m_stop = std::stop_source();
    runtime::detach(
        [changes = std::move(changes), receiver = QPointer<QObject>(receiver), changed = std::move(changed),
         stop = m_stop.get_token()]() mutable -> QCoro::Task<void> {
            while (auto online = co_await changes.next(stop)) {
                // The receiver may have died during the wait; QPointer then reads null.
                if (!receiver)
                    co_return;
                changed(*online);
            }
        },
        "online watch");
}

} // namespace taldo::app
