/*
 * Turns each request on a Bluetooth link into work queued on the thread that owns the
 * PeripheralCore, and hands the outcome back to the awaiting coroutine. Requests with a result go
 * through bridge(), which awaits twice: first for the body to run on the core's thread, then for
 * the completion that body returned. Teardown and the disconnect stream are merely posted, so they
 * return before the core has acted. The shared pointer to the core is the state the calls have in
 * common, and the queued lambdas hold copies of it.
 */
#include "ble/QtBluetoothPeripheral.h"

#include "runtime/Errors.h"

#include <QMetaObject>
#include <QThread>

namespace taldo::ble {

using core::blecodec::BLEUUID;

QtBluetoothPeripheral::QtBluetoothPeripheral(core::Uuid id, std::string name, std::shared_ptr<PeripheralCore> core)
    : m_id(id), m_name(std::move(name)), m_core(std::move(core))
{
}

namespace {

// Carries the completion a core body returns back to the waiting caller; a
// body that never ran (its core gone with its thread) breaks the promise.
template <typename T>
struct Delivery {
    // The outer completion says that the body has run; the inner one it carries is the request
    // itself, which may finish much later.
    runtime::Completion<runtime::Completion<T>> hop;
    bool delivered = false;
    // Runs when the last owner lets go. If that happens before the queued lambda has run, the
    // waiter gets BrokenPromiseError instead of waiting forever.
    ~Delivery()
    {
        if (!delivered)
            hop.fail(std::make_exception_ptr(runtime::BrokenPromiseError()));
    }
};

} // namespace

// Runs `body` on the core's thread, after everything asked of the link before,
// and waits for the completion it returns. A caller that gives up makes every
// pending request of the link fail and takes the connection down: the device
// manager's limits rely on it.
template <typename T, typename Body>
QCoro::Task<T> QtBluetoothPeripheral::bridge(Body body, std::stop_token stop)
{
    // A stop requested before the call throws with nothing posted, so this path does not reach
    // cancelAll() and leaves the link's other requests alone.
    if (stop.stop_requested())
        throw runtime::CancelledError();
    // A local copy keeps the core alive across the suspensions below, even if this facade is
    // destroyed meanwhile.
    auto core = m_core;
    auto delivery = std::make_shared<Delivery<T>>();
    auto hop = delivery->hop;
    QMetaObject::invokeMethod(
        core.get(),
        [core, body, delivery] {
            delivery->delivered = true;
            delivery->hop.complete(body(*core));
        },
        Qt::QueuedConnection);
    // Leaves the queued lambda as the only owner of the delivery. If this coroutine kept its
    // reference, a discarded event would not run ~Delivery and the wait below would never end.
    delivery.reset();
    // This wait takes no stop token: a stop that arrives while the body is still queued takes
    // effect at done.wait(stop), after the body has started.
    runtime::Completion<T> done = co_await hop.take();
    try {
        if constexpr (std::is_void_v<T>)
            co_await done.wait(stop);
        else
            co_return co_await done.wait(stop);
    } catch (const runtime::CancelledError &) {
        // Queued because the core must be touched on its own thread; the caller gets its
        // CancelledError without waiting for cancelAll() to run.
        QMetaObject::invokeMethod(core.get(), [core] { core->cancelAll(); }, Qt::QueuedConnection);
        throw;
    }
}

std::optional<std::string> QtBluetoothPeripheral::advertisedName() const
{
    auto *core = m_core.get();
    // A devices thread that no longer runs cannot answer, nor touch the core.
    if (core->thread() == QThread::currentThread() || !core->thread()->isRunning())
        return core->advertisedName;
    std::optional<std::string> name;
    // The blocking call keeps `name` in scope until the lambda has written it, which is why
    // capturing by reference works. From the core's own thread the same call would deadlock, hence
    // the direct read above.
    QMetaObject::invokeMethod(core, [core, &name] { name = core->advertisedName; }, Qt::BlockingQueuedConnection);
    return name;
}

QCoro::Task<void> QtBluetoothPeripheral::connect(std::stop_token stop)
{
    auto task = bridge<void>([](PeripheralCore &c) { return c.connect(); }, std::move(stop));
    co_await std::move(task);
}

QCoro::Task<void> QtBluetoothPeripheral::disconnect(std::stop_token)
{
    // Completes once the request is queued, not once the link is down; the stop token is ignored.
    auto core = m_core;
    QMetaObject::invokeMethod(core.get(), [core] { core->disconnect(); }, Qt::QueuedConnection);
    co_return;
}

QCoro::Task<std::set<BLEUUID>> QtBluetoothPeripheral::discoverServices(std::vector<BLEUUID> services,
                                                                       std::stop_token stop)
{
    auto task = bridge<std::set<BLEUUID>>([services](PeripheralCore &c) { return c.discoverServices(services); },
                                          std::move(stop));
    co_return co_await std::move(task);
}

QCoro::Task<std::set<BLEUUID>> QtBluetoothPeripheral::characteristics(BLEUUID service, std::stop_token stop)
{
    auto task = bridge<std::set<BLEUUID>>([service](PeripheralCore &c) { return c.characteristics(service); },
                                          std::move(stop));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<std::uint8_t>> QtBluetoothPeripheral::read(BLEUUID service, BLEUUID characteristic,
                                                                   std::stop_token stop)
{
    const PeripheralCore::Key key{std::move(service), std::move(characteristic)};
    auto task = bridge<std::vector<std::uint8_t>>([key](PeripheralCore &c) { return c.read(key); }, std::move(stop));
    co_return co_await std::move(task);
}

QCoro::Task<void> QtBluetoothPeripheral::write(BLEUUID service, BLEUUID characteristic, std::vector<std::uint8_t> data,
                                               bool withResponse)
{
    const PeripheralCore::Key key{std::move(service), std::move(characteristic)};
    // The empty stop token can never request a stop, so a write that has been handed over is
    // waited for until it completes or fails.
    auto task =
        bridge<void>([key, data, withResponse](PeripheralCore &c) { return c.write(key, data, withResponse); }, {});
    co_await std::move(task);
}

QCoro::Task<runtime::Channel<Notification>> QtBluetoothPeripheral::notifications(BLEUUID service,
                                                                                 BLEUUID characteristic,
                                                                                 std::stop_token stop)
{
    const PeripheralCore::Key key{std::move(service), std::move(characteristic)};
    auto made = runtime::Channel<Notification>::make(runtime::Buffering::newest(256));
    // The sender is copied into the subscription body, while this one stays here so that the catch
    // block can end the stream if subscribing fails.
    auto sender = made.first;
    auto channel = std::move(made.second);
    try {
        auto task = bridge<void>([key, sender](PeripheralCore &c) { return c.subscribe(key, sender); }, std::move(stop));
        co_await std::move(task);
    } catch (...) {
        // Ends the channel for whatever copy of the sender the core may still hold, as the caller
        // will never receive the reading end.
        sender.finish();
        throw;
    }
    co_return std::move(channel);
}

runtime::Channel<std::exception_ptr> QtBluetoothPeripheral::disconnected()
{
    auto [sender, channel] = runtime::Channel<std::exception_ptr>::make();
    auto core = m_core;
    // Registration is queued, so the channel is returned before the core knows of it. Requests
    // made afterwards from the same thread queue up behind it.
    QMetaObject::invokeMethod(core.get(), [core, sink = sender] { core->watchDisconnect(sink); },
                              Qt::QueuedConnection);
    return std::move(channel);
}

QCoro::Task<std::int64_t> QtBluetoothPeripheral::readRSSI()
{
    auto task = bridge<std::int64_t>([](PeripheralCore &c) { return c.readRSSI(); }, {});
    co_return co_await std::move(task);
}

} // namespace taldo::ble
