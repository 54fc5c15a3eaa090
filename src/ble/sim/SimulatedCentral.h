#pragma once

#include "ble/CentralLink.h"
#include "ble/sim/SimulatedPeripheral.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace taldo::ble {

// The radio of simulation mode: an in-memory central whose peripherals are
// SimulatedPeripheral objects. Everything happens at once: an added
// peripheral is advertised immediately, a scan lists every known peripheral
// at once, and nothing advertises periodically.
//
// Held by std::shared_ptr (make it with std::make_shared); every member may
// be called from any thread and none fails. Unknown identifiers are ignored.
// Its mutex is never held while a peripheral's is taken. The clock stamps
// advertisements and times reconnections; it must outlive the central.
class SimulatedCentral : public CentralLink, public std::enable_shared_from_this<SimulatedCentral>
{
public:
    explicit SimulatedCentral(runtime::Clock &clock);
    ~SimulatedCentral() override;

    SimulatedCentral(const SimulatedCentral &) = delete;
    SimulatedCentral &operator=(const SimulatedCentral &) = delete;

    // Appends the peripheral (the same one twice is listed twice) and
    // advertises it to every open stream.
    void add(std::shared_ptr<SimulatedPeripheral> peripheral);
    // Replaces the peripheral's manufacturer data (none clears it) and, when
    // a name is given, its name and advertised name; then advertises it.
    void advertise(const core::Uuid &id, std::optional<std::vector<std::uint8_t>> manufacturerData,
                   std::optional<std::string> name = std::nullopt);
    // The peripheral vanishes with "simulated drop"; after `reconnectAfter`,
    // when given, it is in reach again and its waiting connects complete.
    void drop(const core::Uuid &id, std::optional<runtime::Duration> reconnectAfter = std::nullopt);

    // The signal strength put in later advertisements.
    std::int64_t scanRSSI() const;
    void setScanRSSI(std::int64_t rssi);
    bool poweredOn() const;
    // Passes the switch to every peripheral, in the order they were added.
    void setPoweredOn(bool on);
    // True while a scan or advertisement stream is open.
    bool scanning() const;

    // CentralLink. The state stream never ends; the others buffer without limit.
    runtime::Channel<CentralState> state() override;
    runtime::Channel<DiscoveredPeripheral> scan(std::vector<core::blecodec::BLEUUID> services) override;
    void stopScan() override;
    runtime::Channel<Advertisement> advertisements(ScanFilter filter) override;
    std::shared_ptr<PeripheralLink> peripheral(const core::Uuid &id) override;
    std::vector<std::shared_ptr<PeripheralLink>> retrieve(const std::vector<core::Uuid> &ids) override;

private:
    struct Consumer
    {
        ScanFilter filter;
        bool fromScanCall = false;
        std::function<void(const Advertisement &)> yield;
        std::function<void()> finish;
    };

    std::shared_ptr<SimulatedPeripheral> find(const core::Uuid &id) const;
    // Opens a stream of advertisements turned into T; a scan's also hears
    // every known peripheral at once.
    template <typename T, typename Convert>
    runtime::Channel<T> listen(ScanFilter filter, bool fromScanCall, Convert convert);
    void close(std::uint64_t token);
    static void deliver(const Advertisement &ad, const std::vector<Consumer> &consumers);
    std::vector<Consumer> consumersLocked() const;

    runtime::Clock &m_clock;
    // Stops the reconnections still waiting when the central goes away.
    std::stop_source m_lifetime;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SimulatedPeripheral>> m_peripherals;
    std::map<std::uint64_t, Consumer> m_consumers;
    std::map<std::uint64_t, runtime::Sender<CentralState>> m_stateWatchers;
    std::int64_t m_scanRSSI = -55;
    bool m_poweredOn = true;
    std::uint64_t m_lastToken = 0;
};

} // namespace taldo::ble
