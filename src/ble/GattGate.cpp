#include "ble/GattGate.h"

namespace taldo::ble {

QCoro::Task<void> GattGate::acquire()
{
    Q_ASSERT(runtime::isOnHome(this));
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    runtime::Completion<void> turn;
    m_waiters.push_back(turn);
    // The gate passes straight to this waiter: `m_busy` stays set meanwhile.
    co_await turn.wait();
}

void GattGate::release()
{
    Q_ASSERT(runtime::isOnHome(this));
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    auto next = std::move(m_waiters.front());
    m_waiters.pop_front();
    next.complete();
}

} // namespace taldo::ble
