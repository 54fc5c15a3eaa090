/*
 * Plays a Bluetooth central in memory, announcing its peripherals to open streams and letting a
 * caller drop them or switch the radio. add() and advertise() pass an advertisement through
 * deliver() to the consumers whose filter matches, and scan() and advertisements() register those
 * consumers through listen(). One mutex guards the peripherals, consumers, state watchers, tokens,
 * RSSI and power flag. Advertisements go out from copies after it is released, while state streams
 * are sent to under it. Ending streams remove their own entry by token.
 */
#include "ble/sim/SimulatedCentral.h"

#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <utility>

namespace taldo::ble {

namespace {

DiscoveredPeripheral discovered(const Advertisement &ad)
{
    return {ad.id, ad.name, ad.rssi, ad.services, ad.manufacturerData, std::nullopt};
}

} // namespace

SimulatedCentral::SimulatedCentral(runtime::Clock &clock) : m_clock(clock) {}

// Cuts short the waits begun by drop(), so dropped peripherals come back at once instead of after
// their delay.
SimulatedCentral::~SimulatedCentral()
{
    m_lifetime.request_stop();
}

// Returns null for an unknown id; peripheral() hands that on, and drop() and retrieve() skip it.
std::shared_ptr<SimulatedPeripheral> SimulatedCentral::find(const core::Uuid &id) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &peripheral : m_peripherals)
        if (peripheral->id() == id)
            return peripheral;
    return nullptr;
}

// The caller must hold `m_mutex`. Copying lets deliver() run the consumers' callbacks without it.
std::vector<SimulatedCentral::Consumer> SimulatedCentral::consumersLocked() const
{
    std::vector<Consumer> consumers;
    consumers.reserve(m_consumers.size());
    for (const auto &[token, consumer] : m_consumers)
        consumers.push_back(consumer);
    return consumers;
}

// Works on a copy, so a consumer closed after the copy was made may still be handed this
// advertisement.
void SimulatedCentral::deliver(const Advertisement &ad, const std::vector<Consumer> &consumers)
{
    for (const auto &consumer : consumers)
        if (consumer.filter.matches(ad.services, ad.id))
            consumer.yield(ad);
}

void SimulatedCentral::add(std::shared_ptr<SimulatedPeripheral> peripheral)
{
    std::vector<Consumer> consumers;
    std::int64_t rssi;
    bool on;
    {
        // Adding the peripheral and copying the consumers under one lock pairs with listen(),
        // which registers and copies the peripherals under one lock. A scan opened at the same
        // moment is either in this copy or finds the peripheral in its own, so it hears of it
        // once, not twice or not at all.
        std::lock_guard lock(m_mutex);
        m_peripherals.push_back(peripheral);
        consumers = consumersLocked();
        rssi = m_scanRSSI;
        on = m_poweredOn;
    }
    if (!on)
        peripheral->setRadio(false);
    peripheral->setCentral(weak_from_this());
    deliver(peripheral->advertisement(rssi, m_clock.now()), consumers);
}

void SimulatedCentral::advertise(const core::Uuid &id,
                                 std::optional<std::vector<std::uint8_t>> manufacturerData,
                                 std::optional<std::string> name)
{
    std::shared_ptr<SimulatedPeripheral> peripheral;
    std::vector<Consumer> consumers;
    std::int64_t rssi;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &candidate : m_peripherals)
            if (candidate->id() == id) {
                peripheral = candidate;
                break;
            }
        if (!peripheral)
            return;
        consumers = consumersLocked();
        rssi = m_scanRSSI;
    }
    // The update must come first, since the advertisement is built from the peripheral's current
    // data.
    peripheral->updateAdvertisement(std::move(manufacturerData), std::move(name));
    deliver(peripheral->advertisement(rssi, m_clock.now()), consumers);
}

void SimulatedCentral::drop(const core::Uuid &id, std::optional<runtime::Duration> reconnectAfter)
{
    const auto peripheral = find(id);
    if (!peripheral)
        return;
    peripheral->simulateDrop();
    // Without a delay nothing here brings the peripheral back into reach.
    if (!reconnectAfter)
        return;
    // Back in reach also when the central goes away first: nothing is left waiting.
    runtime::detach(
        [weak = std::weak_ptr(peripheral), &clock = m_clock, delay = *reconnectAfter,
         stop = m_lifetime.get_token()]() -> QCoro::Task<void> {
            try {
                co_await clock.sleep(delay, stop);
            } catch (const runtime::CancelledError &) {
            }
            if (auto back = weak.lock())
                back->setReachable(true);
        },
        "simulated reconnection", runtime::lcDevices);
}

std::int64_t SimulatedCentral::scanRSSI() const
{
    std::lock_guard lock(m_mutex);
    return m_scanRSSI;
}

void SimulatedCentral::setScanRSSI(std::int64_t rssi)
{
    std::lock_guard lock(m_mutex);
    m_scanRSSI = rssi;
}

bool SimulatedCentral::poweredOn() const
{
    std::lock_guard lock(m_mutex);
    return m_poweredOn;
}

void SimulatedCentral::setPoweredOn(bool on)
{
    std::vector<std::shared_ptr<SimulatedPeripheral>> peripherals;
    {
        std::lock_guard lock(m_mutex);
        // Setting the same value again sends nothing to the state streams, but the peripherals are
        // still told below.
        const bool switched = m_poweredOn != on;
        m_poweredOn = on;
        peripherals = m_peripherals;
        // Sent under the mutex so that every stream sees the switches in the
        // order they happened; a send never calls back into the central.
        if (switched)
            for (const auto &[token, watcher] : m_stateWatchers)
                watcher.send(on ? CentralState::poweredOn : CentralState::poweredOff);
    }
    for (const auto &peripheral : peripherals)
        peripheral->setRadio(on);
}

// Streams from advertisements() count as well, not just those from scan().
bool SimulatedCentral::scanning() const
{
    std::lock_guard lock(m_mutex);
    return !m_consumers.empty();
}

runtime::Channel<CentralState> SimulatedCentral::state()
{
    auto [sender, channel] = runtime::Channel<CentralState>::make(runtime::Buffering::unbounded());
    std::uint64_t token;
    {
        std::lock_guard lock(m_mutex);
        token = ++m_lastToken;
        // Sending the current state and registering under one lock means the stream starts with
        // the state in force and misses no switch after it.
        sender.send(m_poweredOn ? CentralState::poweredOn : CentralState::poweredOff);
        m_stateWatchers.emplace(token, sender);
    }
    sender.onTermination([weak = weak_from_this(), token] {
        auto self = weak.lock();
        if (!self)
            return;
        // Locals are destroyed in reverse order, so this has to stay declared above the lock for
        // the sender to go after the unlock.
        runtime::Sender<CentralState> gone; // released after the mutex
        std::lock_guard lock(self->m_mutex);
        if (auto it = self->m_stateWatchers.find(token); it != self->m_stateWatchers.end()) {
            gone = std::move(it->second);
            self->m_stateWatchers.erase(it);
        }
    });
    return std::move(channel);
}

// Wraps the typed sender in two closures, so streams of different element types share one consumer
// map.
template <typename T, typename Convert>
runtime::Channel<T> SimulatedCentral::listen(ScanFilter filter, bool fromScanCall, Convert convert)
{
    auto [sender, channel] = runtime::Channel<T>::make(runtime::Buffering::unbounded());
    const Consumer consumer{std::move(filter), fromScanCall,
                            [s = sender, convert](const Advertisement &ad) { s.send(convert(ad)); },
                            [s = sender] { s.finish(); }};
    std::vector<std::shared_ptr<SimulatedPeripheral>> known;
    std::int64_t rssi;
    std::uint64_t token;
    {
        std::lock_guard lock(m_mutex);
        token = ++m_lastToken;
        // A scan also reports peripherals added before it began; an advertisement stream hears
        // only what is announced from now on.
        if (fromScanCall)
            known = m_peripherals;
        rssi = m_scanRSSI;
        m_consumers.emplace(token, consumer);
    }
    sender.onTermination([weak = weak_from_this(), token] {
        if (auto self = weak.lock())
            self->close(token);
    });
    // The filter applies to these too. They wait in the unbounded buffer until the caller reads
    // the returned channel.
    for (const auto &peripheral : known)
        deliver(peripheral->advertisement(rssi, m_clock.now()), {consumer});
    return std::move(channel);
}

// A token that is no longer in the map, such as one stopScan() has taken out, is ignored.
void SimulatedCentral::close(std::uint64_t token)
{
    std::optional<Consumer> gone; // released after the mutex
    std::lock_guard lock(m_mutex);
    if (auto it = m_consumers.find(token); it != m_consumers.end()) {
        gone = std::move(it->second);
        m_consumers.erase(it);
    }
}

runtime::Channel<DiscoveredPeripheral> SimulatedCentral::scan(std::vector<core::blecodec::BLEUUID> services)
{
    ScanFilter filter;
    // An empty list leaves the service filter unset, which is not the same as an empty set.
    if (!services.empty())
        filter.services = std::set<core::blecodec::BLEUUID>(services.begin(), services.end());
    return listen<DiscoveredPeripheral>(std::move(filter), true, discovered);
}

runtime::Channel<Advertisement> SimulatedCentral::advertisements(ScanFilter filter)
{
    return listen<Advertisement>(std::move(filter), false, [](const Advertisement &ad) { return ad; });
}

void SimulatedCentral::stopScan()
{
    // Scans are moved out under the mutex and finished after it, because ending a stream can lead
    // to close(), which locks the same mutex. Streams from advertisements() stay open.
    std::vector<Consumer> scans;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_consumers.begin(); it != m_consumers.end();) {
            if (it->second.fromScanCall) {
                scans.push_back(std::move(it->second));
                it = m_consumers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto &scan : scans)
        scan.finish();
}

std::shared_ptr<PeripheralLink> SimulatedCentral::peripheral(const core::Uuid &id)
{
    return find(id);
}

// Keeps the order asked for but skips unknown ids, so positions may shift: three ids with the
// middle one unknown give two links.
std::vector<std::shared_ptr<PeripheralLink>> SimulatedCentral::retrieve(const std::vector<core::Uuid> &ids)
{
    std::vector<std::shared_ptr<PeripheralLink>> links;
    for (const auto &id : ids)
        if (auto found = find(id))
            links.push_back(std::move(found));
    return links;
}

} // namespace taldo::ble
