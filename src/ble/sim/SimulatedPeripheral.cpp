/*
 * Plays a peripheral in memory: a table of services, values and push modes on one side, and the
 * state of one link on the other. A client connects, discovers services, then characteristics, and
 * only then may read, write or subscribe; losing the link forgets what was discovered. One mutex
 * guards the state. Methods change it or take things out of it under that mutex, and complete
 * waiters, send to streams and call hooks after releasing it. Each link has its own Connection
 * object, by which a delayed operation can tell whether the link it began on is still there.
 */
#include "ble/sim/SimulatedPeripheral.h"

#include "ble/BLEError.h"
#include "runtime/Errors.h"

#include <algorithm>
#include <utility>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;

namespace {

std::vector<std::uint8_t> utf8(const std::string &text)
{
    return {text.begin(), text.end()};
}

// Clamping keeps an out-of-range figure from wrapping: 300 becomes 255 rather than 44, and -5
// becomes 0.
std::uint8_t batteryByte(std::int64_t percent)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(percent, 0, 255));
}

} // namespace

// The device information service enters the table only when a manufacturer or model is given; with
// neither, the peripheral starts with no services.
SimulatedPeripheral::SimulatedPeripheral(runtime::Clock &clock, core::Uuid id, std::string name,
                                         std::optional<std::string> manufacturer,
                                         std::optional<std::string> model)
    : m_id(id), m_clock(clock), m_name(name), m_advertisedName(std::move(name))
{
    if (manufacturer)
        setValue(utf8(*manufacturer), BLEService::deviceInformation(), BLECharacteristic::manufacturerName());
    if (model)
        setValue(utf8(*model), BLEService::deviceInformation(), BLECharacteristic::modelNumber());
}

SimulatedPeripheral::~SimulatedPeripheral()
{
    m_lifetime.request_stop();
}

// Table, advertisement and observers.

std::set<BLEUUID> SimulatedPeripheral::serviceIDs() const
{
    auto lock = hold();
    std::set<BLEUUID> ids;
    for (const auto &[service, characteristics] : m_services)
        ids.insert(service);
    return ids;
}

bool SimulatedPeripheral::isConnected() const
{
    auto lock = hold();
    return m_connected;
}

std::string SimulatedPeripheral::name() const
{
    auto lock = hold();
    return m_name;
}

void SimulatedPeripheral::setName(std::string name)
{
    auto lock = hold();
    m_name = std::move(name);
}

std::optional<std::string> SimulatedPeripheral::advertisedName() const
{
    auto lock = hold();
    return m_advertisedName;
}

void SimulatedPeripheral::setAdvertisedName(std::optional<std::string> name)
{
    auto lock = hold();
    m_advertisedName = std::move(name);
}

std::optional<SimulatedPeripheral::Bytes> SimulatedPeripheral::manufacturerData() const
{
    auto lock = hold();
    return m_manufacturerData;
}

void SimulatedPeripheral::setManufacturerData(std::optional<Bytes> data)
{
    auto lock = hold();
    m_manufacturerData = std::move(data);
}

// Null when no central was set or it is already gone. The returned pointer keeps the central alive
// while the caller uses it.
std::shared_ptr<SimulatedCentral> SimulatedPeripheral::central() const
{
    auto lock = hold();
    return m_central.lock();
}

// The central holds its peripherals by shared pointer, so a strong pointer back would form a cycle
// that keeps both alive.
void SimulatedPeripheral::setCentral(std::weak_ptr<SimulatedCentral> central)
{
    auto lock = hold();
    m_central = std::move(central);
}

std::int64_t SimulatedPeripheral::hungSubscriptionCount() const
{
    auto lock = hold();
    return static_cast<std::int64_t>(m_hungSubscriptions.size());
}

std::vector<TraceEvent> SimulatedPeripheral::trace() const
{
    auto lock = hold();
    return m_trace;
}

void SimulatedPeripheral::record(TraceEvent event)
{
    auto lock = hold();
    m_trace.push_back(std::move(event));
}

std::int64_t SimulatedPeripheral::subscriberCount(const BLEUUID &service, const BLEUUID &characteristic) const
{
    auto lock = hold();
    const auto it = m_subscribers.find(Key{service, characteristic});
    return it == m_subscribers.end() ? 0 : static_cast<std::int64_t>(it->second.size());
}

// Everything is copied under one hold of the mutex, so names, services and manufacturer data
// belong to the same moment. The signal strength is the caller's, not the one readRSSI() reports.
Advertisement SimulatedPeripheral::advertisement(std::int64_t rssi, runtime::MonotonicTime at) const
{
    auto lock = hold();
    Advertisement ad{m_id, m_name, m_advertisedName, rssi, {}, m_manufacturerData, at};
    for (const auto &[service, characteristics] : m_services)
        ad.services.insert(service);
    return ad;
}

void SimulatedPeripheral::updateAdvertisement(std::optional<Bytes> manufacturerData,
                                              std::optional<std::string> name)
{
    auto lock = hold();
    m_manufacturerData = std::move(manufacturerData);
    if (name) {
        m_name = *name;
        m_advertisedName = std::move(name);
    }
}

// Knobs.

bool SimulatedPeripheral::reachable() const
{
    auto lock = hold();
    return m_reachable;
}

// Clearing the flag only makes later connects wait; it leaves an existing link up, unlike
// simulateDrop(). Setting it lets the waiting connects through, provided the radio is on too.
void SimulatedPeripheral::setReachable(bool reachable)
{
    std::map<std::uint64_t, runtime::Completion<void>> ready;
    {
        auto lock = hold();
        m_reachable = reachable;
        // The link is brought up only when somebody waits for it. It is marked connected before
        // the waiters are completed, so a resumed connect() finds the link already there.
        if (reachable && m_radioOn && !m_connectWaiters.empty()) {
            connectLocked();
            ready.swap(m_connectWaiters);
        }
    }
    for (auto &[token, waiter] : ready)
        waiter.complete();
}

std::int64_t SimulatedPeripheral::rssi() const
{
    auto lock = hold();
    return m_rssi;
}

void SimulatedPeripheral::setRssi(std::int64_t rssi)
{
    auto lock = hold();
    m_rssi = rssi;
}

runtime::Duration SimulatedPeripheral::readDelay() const
{
    auto lock = hold();
    return m_readDelay;
}

void SimulatedPeripheral::setReadDelay(runtime::Duration delay)
{
    auto lock = hold();
    m_readDelay = delay;
}

std::optional<runtime::Duration> SimulatedPeripheral::attachDelay() const
{
    auto lock = hold();
    return m_attachDelay;
}

void SimulatedPeripheral::setAttachDelay(std::optional<runtime::Duration> delay)
{
    auto lock = hold();
    m_attachDelay = delay;
}

std::set<BLEUUID> SimulatedPeripheral::hangingSubscriptions() const
{
    auto lock = hold();
    return m_hanging;
}

void SimulatedPeripheral::setHangingSubscriptions(std::set<BLEUUID> characteristics)
{
    auto lock = hold();
    m_hanging = std::move(characteristics);
}

// Building the table and emitting.

void SimulatedPeripheral::setValue(std::optional<Bytes> value, const BLEUUID &service,
                                   const BLEUUID &characteristic, std::optional<Push> push)
{
    auto lock = hold();
    m_services[service].insert(characteristic);
    const Key key{service, characteristic};
    if (value)
        m_values[key] = std::move(*value);
    if (push)
        m_push[key] = *push;
    else
        m_push.try_emplace(key, Push::none);
}

// A level creates or updates the battery service as a notifying one; no level removes the service
// from the table.
void SimulatedPeripheral::setBattery(std::optional<std::int64_t> percent)
{
    const auto &battery = BLEService::battery();
    if (percent) {
        setValue(Bytes{batteryByte(*percent)}, battery, BLECharacteristic::batteryLevel(), Push::notify);
        return;
    }
    // What the client discovered and its subscribers are left alone here. Later reads still fail,
    // because discoveredLocked() also looks in the table and the value is gone.
    auto lock = hold();
    m_services.erase(battery);
    std::erase_if(m_values, [&](const auto &entry) { return entry.first.service == battery; });
    std::erase_if(m_push, [&](const auto &entry) { return entry.first.service == battery; });
}

// The table is updated before the notification goes out, so a subscriber that reads on being
// notified gets a level at least as new. The value is stored even when nobody is subscribed.
void SimulatedPeripheral::emitBattery(std::int64_t percent)
{
    setBattery(percent);
    emitRaw(BLEService::battery(), BLECharacteristic::batteryLevel(), Bytes{batteryByte(percent)});
}

// With no link or no subscriber the data is dropped, not queued or stored as the readable value.
void SimulatedPeripheral::emitRaw(const BLEUUID &service, const BLEUUID &characteristic, Bytes data)
{
    // Taken once, so all subscribers get the same time for this packet.
    const auto at = m_clock.now();
    std::vector<runtime::Sender<Notification>> sinks;
    {
        auto lock = hold();
        if (!m_connected)
            return;
        const auto it = m_subscribers.find(Key{service, characteristic});
        if (it == m_subscribers.end())
            return;
        sinks.reserve(it->second.size());
        for (const auto &[token, sink] : it->second)
            sinks.push_back(sink);
    }
    if (sinks.empty())
        return;
    // All but the last sink get a copy, and the last takes the original: with three sinks, two
    // copies are made. Writing the bound as i + 1 also avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < sinks.size(); ++i)
        sinks[i].send(Notification{data, at});
    sinks.back().send(Notification{std::move(data), at});
}

// Losing and regaining the link.

void SimulatedPeripheral::connectLocked()
{
    if (m_connected)
        return;
    m_connected = true;
    m_connection = std::make_shared<Connection>();
}

// Call with the mutex held, and pass the result to end() once it is released. Streams, watchers
// and the Connection are taken only if a link was up, so a second loss in a row does not report to
// them again. Subscriptions left hanging are taken in either case.
SimulatedPeripheral::Taken SimulatedPeripheral::loseLocked(const std::exception_ptr &failure)
{
    Taken taken;
    if (m_connected) {
        m_connected = false;
        for (auto &[key, sinks] : m_subscribers)
            for (auto &[token, sink] : sinks)
                taken.streams.push_back(std::move(sink));
        m_subscribers.clear();
        for (auto &[token, watcher] : m_dropWatchers)
            taken.watchers.push_back(std::move(watcher));
        m_dropWatchers.clear();
        m_discoveredServices.clear();
        m_discoveredCharacteristics.clear();
        taken.connection = std::exchange(m_connection, nullptr);
        // The cause is set while the mutex is still held and before end() signals the loss, so an
        // operation woken by that signal finds the error it has to throw.
        taken.connection->cause = failure;
    }
    for (auto &[token, pending] : m_hungSubscriptions)
        taken.hung.push_back(pending);
    m_hungSubscriptions.clear();
    return taken;
}

// Call without the mutex, because the termination handlers of these streams take it. Watchers get
// `element`, which is null for a disconnect the client asked for, while hanging subscriptions fail
// with `failure`; the two differ only in that case.
void SimulatedPeripheral::end(Taken &taken, const std::exception_ptr &element,
                              const std::exception_ptr &failure)
{
    for (const auto &stream : taken.streams)
        stream.finish();
    for (const auto &watcher : taken.watchers) {
        watcher.send(element);
        watcher.finish();
    }
    for (auto &pending : taken.hung)
        pending.fail(failure);
    // Signalled last, this cuts short the delays running on the lost link.
    if (taken.connection)
        taken.connection->lost.request_stop();
}

// Waiting connects stay parked, to be completed when the peripheral is reachable again with the
// radio on.
void SimulatedPeripheral::simulateDrop()
{
    const auto dropped = std::make_exception_ptr(BLEError::disconnected("simulated drop"));
    Taken taken;
    {
        auto lock = hold();
        // Cleared in the same hold that takes the link down, so a connect() arriving straight
        // afterwards parks instead of succeeding.
        m_reachable = false;
        taken = loseLocked(dropped);
    }
    end(taken, dropped, dropped);
    didDisconnect();
}

// Switching on completes the waiting connects if the peripheral is in reach. Switching off fails
// them, unlike simulateDrop(), and ends the link with the same "powered off" error. Reachability
// is not touched in either direction.
void SimulatedPeripheral::setRadio(bool on)
{
    std::map<std::uint64_t, runtime::Completion<void>> parked;
    if (on) {
        {
            auto lock = hold();
            m_radioOn = true;
            if (m_reachable && !m_connectWaiters.empty()) {
                connectLocked();
                parked.swap(m_connectWaiters);
            }
        }
        for (auto &[token, waiter] : parked)
            waiter.complete();
        return;
    }
    const auto off = std::make_exception_ptr(BLEError::unavailable(CentralState::poweredOff));
    Taken taken;
    bool wasConnected;
    {
        auto lock = hold();
        m_radioOn = false;
        parked.swap(m_connectWaiters);
        // Read before loseLocked() clears the flag, so that didDisconnect() is called only if this
        // switch really ended a link.
        wasConnected = m_connected;
        taken = loseLocked(off);
    }
    for (auto &[token, waiter] : parked)
        waiter.fail(off);
    end(taken, off, off);
    if (wasConnected)
        didDisconnect();
}

// Hooks.

void SimulatedPeripheral::handleWrite(const BLEUUID &, const BLEUUID &, const Bytes &) {}
void SimulatedPeripheral::didDisconnect() {}
void SimulatedPeripheral::didRead(const BLEUUID &, const BLEUUID &) {}
// write() calls this before handleWrite(), so an exception thrown here fails the write before its
// data is handled.
void SimulatedPeripheral::checkWrite() {}
// Called before a subscription is registered; an exception thrown here leaves no subscriber and no
// trace entry behind.
void SimulatedPeripheral::checkNotify(const BLEUUID &, const BLEUUID &) {}

// The link.

bool SimulatedPeripheral::discoveredLocked(const Key &key) const
{
    // Both tests are needed: the discovered set outlives a change to the table, as when
    // setBattery() removes its service while the link is up.
    if (!m_discoveredCharacteristics.contains(key))
        return false;
    const auto service = m_services.find(key.service);
    return service != m_services.end() && service->second.contains(key.characteristic);
}

// Compares the Connection itself rather than the connected flag. If the link drops and returns
// during a delay, the flag is true again but the object is a new one, and the operation must still
// fail with the cause of the loss.
void SimulatedPeripheral::stillOnLocked(const std::shared_ptr<Connection> &connection) const
{
    if (m_connection == connection)
        return;
    if (connection->cause)
        std::rethrow_exception(connection->cause);
    throw BLEError::notConnected();
}

// Sleeps until the delay passes, the caller stops it or the link is lost. A loss returns normally,
// so the caller must take the mutex and ask stillOnLocked() before going on; only the caller's own
// stop comes out as CancelledError.
QCoro::Task<void> SimulatedPeripheral::delayOn(std::shared_ptr<Connection> connection,
                                               runtime::Duration delay, std::stop_token stop)
{
    // Declared before the two callbacks so that it is destroyed after them, as they refer to it.
    std::stop_source either;
    std::stop_callback byCaller(stop, [&either] { either.request_stop(); });
    std::stop_callback byLoss(connection->lost.get_token(), [&either] { either.request_stop(); });
    try {
        co_await m_clock.sleep(delay, either.get_token());
    } catch (const runtime::CancelledError &) {
        if (stop.stop_requested())
            throw;
    }
}

// Completes at once when the peripheral is reachable and the radio on, even if the link is already
// up. Otherwise it parks, with no time limit, until setReachable() or setRadio() completes it, the
// radio goes off, disconnect() is called or the caller stops it.
QCoro::Task<void> SimulatedPeripheral::connect(std::stop_token stop)
{
    runtime::Completion<void> parked;
    std::uint64_t token;
    {
        auto lock = hold();
        // Tested first, so a caller that has already stopped does not bring up a link.
        if (stop.stop_requested())
            throw runtime::CancelledError();
        if (m_reachable && m_radioOn) {
            connectLocked();
            co_return;
        }
        token = nextTokenLocked();
        m_connectWaiters.emplace(token, parked);
    }
    try {
        co_await parked.wait(stop);
    } catch (const runtime::CancelledError &) {
        auto lock = hold();
        // The waiter may already have been swapped out by a thread completing it, in which case
        // there is nothing to erase.
        m_connectWaiters.erase(token);
        throw;
    }
}

// Also fails connects still waiting, and does so even when no link is up. Reachability stays as it
// was, so the next connect() can succeed immediately.
QCoro::Task<void> SimulatedPeripheral::disconnect(std::stop_token)
{
    const auto clean = std::make_exception_ptr(BLEError::disconnected());
    std::map<std::uint64_t, runtime::Completion<void>> parked;
    Taken taken;
    {
        auto lock = hold();
        parked.swap(m_connectWaiters);
        taken = loseLocked(clean);
    }
    for (auto &[token, waiter] : parked)
        waiter.fail(clean);
    // Null tells the watchers that the end was asked for, while hanging subscriptions still need a
    // real error to fail with.
    end(taken, nullptr, clean);
    didDisconnect();
    co_return;
}

// An empty list asks for every service. Results add to those found earlier on this link, and
// unknown services are left out rather than reported as errors.
QCoro::Task<std::set<BLEUUID>> SimulatedPeripheral::discoverServices(std::vector<BLEUUID> services,
                                                                     std::stop_token stop)
{
    std::optional<runtime::Duration> delay;
    std::shared_ptr<Connection> connection;
    {
        auto lock = hold();
        if (!m_connected)
            throw BLEError::notConnected();
        delay = m_attachDelay;
        connection = m_connection;
    }
    if (delay && *delay > runtime::Duration::zero())
        co_await delayOn(connection, *delay, stop);
    // The table is read after the delay, so services added or removed in the meantime count.
    auto lock = hold();
    stillOnLocked(connection);
    std::set<BLEUUID> found;
    for (const auto &[service, characteristics] : m_services)
        if (services.empty() || std::find(services.begin(), services.end(), service) != services.end())
            found.insert(service);
    m_discoveredServices.insert(found.begin(), found.end());
    co_return found;
}

// Needs discoverServices() to have found the service on this link; being in the table is not
// enough. It marks all the characteristics as discovered, which read(), write() and
// notifications() require.
QCoro::Task<std::set<BLEUUID>> SimulatedPeripheral::characteristics(BLEUUID service, std::stop_token)
{
    auto lock = hold();
    if (!m_connected)
        throw BLEError::notConnected();
    const auto it = m_services.find(service);
    if (it == m_services.end() || !m_discoveredServices.contains(service))
        throw BLEError::missingService(service);
    for (const auto &characteristic : it->second)
        m_discoveredCharacteristics.insert(Key{service, characteristic});
    co_return std::set<BLEUUID>(it->second); // a bare member would be moved out
}

QCoro::Task<SimulatedPeripheral::Bytes> SimulatedPeripheral::read(BLEUUID service, BLEUUID characteristic,
                                                                  std::stop_token stop)
{
    Bytes value;
    runtime::Duration delay;
    std::shared_ptr<Connection> connection;
    {
        auto lock = hold();
        if (!m_connected)
            throw BLEError::notConnected();
        const Key key{service, characteristic};
        const auto it = m_values.find(key);
        if (it == m_values.end() || !discoveredLocked(key))
            throw BLEError::missingCharacteristic(characteristic);
        // Copied before the delay, so a setValue() during it does not change what this read
        // returns.
        value = it->second;
        delay = m_readDelay;
        connection = m_connection;
    }
    if (delay > runtime::Duration::zero()) {
        co_await delayOn(connection, delay, stop);
        auto lock = hold();
        // A read whose link went away during the delay must fail, although its value is already in
        // hand.
        stillOnLocked(connection);
    }
    didRead(service, characteristic);
    co_return value;
}

// The data goes to the hook only; the stored value that read() returns is not changed here.
QCoro::Task<void> SimulatedPeripheral::write(BLEUUID service, BLEUUID characteristic, Bytes data, bool)
{
    {
        auto lock = hold();
        if (!m_connected)
            throw BLEError::notConnected();
        if (!discoveredLocked(Key{service, characteristic}))
            throw BLEError::missingCharacteristic(characteristic);
    }
    checkWrite();
    handleWrite(service, characteristic, data);
    co_return;
}

// Subscribes in two holds of the mutex: the first checks the characteristic, the second registers
// the sender. A characteristic set to hang waits between them, and a loss of the link fails it
// there.
QCoro::Task<runtime::Channel<Notification>>
SimulatedPeripheral::notifications(BLEUUID service, BLEUUID characteristic, std::stop_token stop)
{
    const Key key{service, characteristic};
    bool hangs;
    {
        auto lock = hold();
        if (!m_connected)
            throw BLEError::notConnected();
        const auto push = m_push.find(key);
        if (!discoveredLocked(key) || push == m_push.end() || push->second == Push::none)
            throw BLEError::missingCharacteristic(characteristic);
        hangs = m_hanging.contains(characteristic);
    }
    checkNotify(service, characteristic);
    if (hangs) {
        // Only a loss of the link or the caller's stop ends it.
        runtime::Completion<void> pending;
        std::uint64_t token;
        {
            auto lock = hold();
            // The mutex was free while checkNotify() ran. Parking after the link has gone would
            // miss the loss that is meant to end the wait.
            if (!m_connected)
                throw BLEError::notConnected();
            token = nextTokenLocked();
            m_hungSubscriptions.emplace(token, pending);
        }
        try {
            co_await pending.wait(stop);
        } catch (const runtime::CancelledError &) {
            auto lock = hold();
            m_hungSubscriptions.erase(token);
            throw;
        }
    }
    auto [sender, channel] = runtime::Channel<Notification>::make(runtime::Buffering::unbounded());
    std::uint64_t token;
    {
        auto lock = hold();
        // Checked again for the same reason: a sender registered after the loss would not be
        // finished by it.
        if (!m_connected)
            throw BLEError::notConnected();
        token = nextTokenLocked();
        m_subscribers[key].emplace(token, sender);
        m_trace.push_back(TraceEvent::subscribed(characteristic));
    }
    // The weak pointer keeps an open stream from prolonging the peripheral's life. The key and
    // token identify this one subscription, so others to the same characteristic stay.
    sender.onTermination([weak = weak_from_this(), key, token] {
        if (auto self = weak.lock())
            self->forgetSubscriber(key, token);
    });
    co_return std::move(channel);
}

// Does nothing when loseLocked() has already cleared the subscribers.
void SimulatedPeripheral::forgetSubscriber(const Key &key, std::uint64_t token)
{
    runtime::Sender<Notification> gone; // released after the mutex
    auto lock = hold();
    const auto it = m_subscribers.find(key);
    if (it == m_subscribers.end())
        return;
    if (const auto sink = it->second.find(token); sink != it->second.end()) {
        gone = std::move(sink->second);
        it->second.erase(sink);
    }
    if (it->second.empty())
        m_subscribers.erase(it);
}

// Needs no link: a watcher opened before connecting waits for the next loss. It gets one element,
// the error or null, and then its stream ends, so watching a later link takes a new call.
runtime::Channel<std::exception_ptr> SimulatedPeripheral::disconnected()
{
    auto [sender, channel] = runtime::Channel<std::exception_ptr>::make(runtime::Buffering::unbounded());
    std::uint64_t token;
    {
        auto lock = hold();
        token = nextTokenLocked();
        m_dropWatchers.emplace(token, sender);
    }
    sender.onTermination([weak = weak_from_this(), token] {
        if (auto self = weak.lock())
            self->forgetWatcher(token);
    });
    return std::move(channel);
}

// The token is already gone if a loss took the watcher first, and then nothing happens.
void SimulatedPeripheral::forgetWatcher(std::uint64_t token)
{
    runtime::Sender<std::exception_ptr> gone; // released after the mutex
    auto lock = hold();
    if (const auto it = m_dropWatchers.find(token); it != m_dropWatchers.end()) {
        gone = std::move(it->second);
        m_dropWatchers.erase(it);
    }
}

// Gives the figure set with setRssi(), and only while connected.
QCoro::Task<std::int64_t> SimulatedPeripheral::readRSSI()
{
    auto lock = hold();
    if (!m_connected)
        throw BLEError::notConnected();
    co_return m_rssi;
}

} // namespace taldo::ble
