/*
 * Fronts the central core, which lives on the devices thread, so that callers need not be on that
 * thread. Streams and stopScan are queued and return at once; retrieve and adapters block until
 * the core has answered. Both kinds go through the core's event queue, so calls made from one
 * other thread run there in the order made.
 */
#include "ble/QtBluetoothCentral.h"

#include "ble/QtBluetoothPeripheral.h"

#include <QMetaObject>
#include <QThread>

namespace taldo::ble {

// The last reference may be dropped on another thread, so the deleter uses deleteLater to leave
// destruction to the core's own event loop.
QtBluetoothCentral::QtBluetoothCentral(QThread *home, const runtime::Clock &clock)
    : m_core(new CentralCore(clock), [](CentralCore *core) { core->deleteLater(); })
{
    m_core->moveToThread(home);
    auto *core = m_core.get();
    // Queued before a caller can post anything, so start runs ahead of every request.
    QMetaObject::invokeMethod(core, [core] { core->start(); }, Qt::QueuedConnection);
}

QtBluetoothCentral::~QtBluetoothCentral()
{
    // The links' cores go first, so that the thread deletes them all, also
    // when it is about to finish.
    auto *core = m_core.get();
    // A blocking call to the current thread would deadlock, hence the direct call; a stopped
    // thread would never answer, so shutDown is then skipped.
    if (core->thread() == QThread::currentThread())
        core->shutDown();
    else if (core->thread()->isRunning())
        QMetaObject::invokeMethod(core, [core] { core->shutDown(); }, Qt::BlockingQueuedConnection);
}

// Runs `fn` on the core's thread after everything asked of it (or of a link) before.
template <typename F>
void QtBluetoothCentral::post(F fn)
{
    // The queued call owns a reference, keeping the core alive until fn has run even if this
    // object goes first.
    auto core = m_core;
    QMetaObject::invokeMethod(core.get(), [core, fn] { fn(*core); }, Qt::QueuedConnection);
}

runtime::Channel<CentralState> QtBluetoothCentral::state()
{
    auto [sender, channel] = runtime::Channel<CentralState>::make();
    post([sink = sender](CentralCore &core) { core.watchState(sink); });
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(channel);
}

runtime::Channel<DiscoveredPeripheral> QtBluetoothCentral::scan(std::vector<core::blecodec::BLEUUID> services)
{
    auto [sender, channel] = runtime::Channel<DiscoveredPeripheral>::make(runtime::Buffering::newest(256));
    post([sink = sender, services](CentralCore &core) { core.addScan(services, sink); });
    return std::move(channel);
}

void QtBluetoothCentral::stopScan()
{
    post([](CentralCore &core) { core.stopScan(); });
}

runtime::Channel<Advertisement> QtBluetoothCentral::advertisements(ScanFilter filter)
{
    auto [sender, channel] = runtime::Channel<Advertisement>::make(runtime::Buffering::newest(256));
    post([sink = sender, filter](CentralCore &core) { core.addListener(filter, sink); });
    return std::move(channel);
}

std::shared_ptr<PeripheralLink> QtBluetoothCentral::peripheral(const core::Uuid &id)
{
    auto links = retrieve({id});
    return links.empty() ? nullptr : links.front();
}

// Ids without a link are skipped: three ids with one unknown give two links, in the order asked.
std::vector<std::shared_ptr<PeripheralLink>> QtBluetoothCentral::retrieve(const std::vector<core::Uuid> &ids)
{
    std::vector<std::shared_ptr<PeripheralLink>> out;
    auto *core = m_core.get();
    auto find = [core, &ids, &out] {
        for (const auto &id : ids)
            if (auto link = core->link(id))
                out.push_back(std::move(link));
    };
    // A devices thread that no longer runs cannot answer, nor touch the core.
    if (core->thread() == QThread::currentThread() || !core->thread()->isRunning())
        find();
    else
        QMetaObject::invokeMethod(core, find, Qt::BlockingQueuedConnection);
    return out;
}

std::vector<RadioAdapter> QtBluetoothCentral::adapters()
{
    std::vector<RadioAdapter> out;
    auto *core = m_core.get();
    auto read = [core, &out] { out = core->adapters(); };
    if (core->thread() == QThread::currentThread() || !core->thread()->isRunning())
        read();
    else
        QMetaObject::invokeMethod(core, read, Qt::BlockingQueuedConnection);
    return out;
}

} // namespace taldo::ble
