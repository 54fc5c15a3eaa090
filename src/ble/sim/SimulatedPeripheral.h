#pragma once

#include "ble/Advertisement.h"
#include "ble/PeripheralLink.h"
#include "ble/sim/TraceEvent.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble {

class SimulatedCentral;

// An in-memory Bluetooth LE peripheral: a small GATT table, one connection,
// notification and drop streams, and knobs for the faults a real radio shows
// (out of reach, radio off, slow reads and discovery, subscriptions that
// never complete, sudden drops). Drivers and the device manager talk to it
// through PeripheralLink exactly as to a radio link. The device kinds build
// their payloads in emitReading (plain `emit` is a Qt macro).
//
// Held by std::shared_ptr (make it with std::make_shared); every member may
// be called from any thread. One mutex guards the state: operations decide
// and copy under it, and complete waits, feed or end streams and call the
// overridable hooks after releasing it. A hook that needs the state takes the
// same mutex through hold(). Waits (delays, parked connects, hung
// subscriptions) are on the clock given at construction, which must outlive
// the peripheral. Streams buffer without limit.
class SimulatedPeripheral : public PeripheralLink, public std::enable_shared_from_this<SimulatedPeripheral>
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using BLEUUID = core::blecodec::BLEUUID;

    // How a characteristic delivers changes: not at all, as notifications or
    // as indications. Only the first refuses a subscription.
    enum class Push { none, notify, indicate };

    // Device Information carries the manufacturer and model when given; with
    // neither the peripheral starts without any service.
    SimulatedPeripheral(runtime::Clock &clock, core::Uuid id, std::string name,
                        std::optional<std::string> manufacturer = std::nullopt,
                        std::optional<std::string> model = std::nullopt);
    ~SimulatedPeripheral() override;

    SimulatedPeripheral(const SimulatedPeripheral &) = delete;
    SimulatedPeripheral &operator=(const SimulatedPeripheral &) = delete;

    // The GATT table, the advertisement and the observers.
    std::set<BLEUUID> serviceIDs() const;
    bool isConnected() const;
    void setName(std::string name);
    void setAdvertisedName(std::optional<std::string> name);
    std::optional<Bytes> manufacturerData() const;
    void setManufacturerData(std::optional<Bytes> data);
    std::shared_ptr<SimulatedCentral> central() const;
    void setCentral(std::weak_ptr<SimulatedCentral> central);
    std::int64_t hungSubscriptionCount() const;
    std::vector<TraceEvent> trace() const;
    void record(TraceEvent event);
    std::int64_t subscriberCount(const BLEUUID &service, const BLEUUID &characteristic) const;

    // Fault knobs.
    bool reachable() const;
    // True completes the connects waiting for the device (when the radio is on).
    void setReachable(bool reachable);
    std::int64_t rssi() const;
    void setRssi(std::int64_t rssi);
    runtime::Duration readDelay() const;
    void setReadDelay(runtime::Duration delay);
    std::optional<runtime::Duration> attachDelay() const;
    void setAttachDelay(std::optional<runtime::Duration> delay);
    // Subscriptions to these characteristics stay pending until the link is
    // lost or their caller stops waiting. Changing the set releases none.
    std::set<BLEUUID> hangingSubscriptions() const;
    void setHangingSubscriptions(std::set<BLEUUID> characteristics);

    // Declares the characteristic in the service (creating the service); a
    // value becomes its readable value, and a push how it delivers changes.
    // What is not given stays as it was (a new characteristic: no value, no push).
    void setValue(std::optional<Bytes> value, const BLEUUID &service, const BLEUUID &characteristic,
                  std::optional<Push> push = std::nullopt);
    // Stores the level (clamped to 0...255) in the Battery service, which
    // notifies; none removes the service.
    void setBattery(std::optional<std::int64_t> percent);
    // Stores the level as setBattery does and notifies it.
    void emitBattery(std::int64_t percent);
    // Hands `data`, stamped now, to every open stream of the characteristic.
    // Dropped while disconnected; never stored for reads.
    void emitRaw(const BLEUUID &service, const BLEUUID &characteristic, Bytes data);
    // The device vanishes: the link is lost with "simulated drop" and the
    // device is out of reach until setReachable(true). Parked connects wait on.
    void simulateDrop();
    // The central's radio was switched. Off fails parked connects and ends a
    // live link with unavailable(poweredOff); on completes the parked connects
    // of a reachable device.
    void setRadio(bool on);

    // PeripheralLink.
    core::Uuid id() const override { return m_id; }
    std::string name() const override;
    std::optional<std::string> advertisedName() const override;
    QCoro::Task<void> connect(std::stop_token stop) override;
    QCoro::Task<void> disconnect(std::stop_token stop) override;
    QCoro::Task<std::set<BLEUUID>> discoverServices(std::vector<BLEUUID> services,
                                                    std::stop_token stop) override;
    QCoro::Task<std::set<BLEUUID>> characteristics(BLEUUID service, std::stop_token stop) override;
    QCoro::Task<Bytes> read(BLEUUID service, BLEUUID characteristic, std::stop_token stop) override;
    QCoro::Task<void> write(BLEUUID service, BLEUUID characteristic, Bytes data, bool withResponse) override;
    QCoro::Task<runtime::Channel<Notification>> notifications(BLEUUID service, BLEUUID characteristic,
                                                              std::stop_token stop) override;
    runtime::Channel<std::exception_ptr> disconnected() override;
    QCoro::Task<std::int64_t> readRSSI() override;

protected:
    // Hooks of the device kinds, each a no-op here, called without the mutex
    // held. A throwing check fails its operation with that error.
    virtual void handleWrite(const BLEUUID &service, const BLEUUID &characteristic, const Bytes &data);
    // After every loss of the link; also after disconnect() of a link already down.
    virtual void didDisconnect();
    // After every successful read, once its delay has passed.
    virtual void didRead(const BLEUUID &service, const BLEUUID &characteristic);
    virtual void checkWrite();
    virtual void checkNotify(const BLEUUID &service, const BLEUUID &characteristic);

    std::unique_lock<std::mutex> hold() const { return std::unique_lock(m_mutex); }
    runtime::Clock &clock() const { return m_clock; }
    // Stopped when the peripheral goes away, so that no task of a device
    // kind stays suspended past it.
    std::stop_token lifetime() const { return m_lifetime.get_token(); }

private:
    friend class SimulatedCentral;

    struct Key
    {
        BLEUUID service;
        BLEUUID characteristic;
        friend auto operator<=>(const Key &, const Key &) = default;
        friend bool operator==(const Key &, const Key &) = default;
    };
    // One connection: stopped, with its cause, when it is lost, which ends
    // the reads and discoveries still waiting out their delay.
    struct Connection
    {
        std::stop_source lost;
        std::exception_ptr cause;
    };
    // What a loss takes out of the state, to be ended after the mutex is released.
    struct Taken
    {
        std::vector<runtime::Sender<Notification>> streams;
        std::vector<runtime::Sender<std::exception_ptr>> watchers;
        std::vector<runtime::Completion<void>> hung;
        std::shared_ptr<Connection> connection;
    };

    // Under the mutex.
    void connectLocked();
    // Takes the link down (when up) and everything that ends with it;
    // `failure` is what waits on the link fail with.
    Taken loseLocked(const std::exception_ptr &failure);
    bool discoveredLocked(const Key &key) const;
    // Throws the cause of the loss when `connection` is no longer the live one.
    void stillOnLocked(const std::shared_ptr<Connection> &connection) const;
    std::uint64_t nextTokenLocked() { return ++m_lastToken; }
    // Ends what a loss took: drop watchers get `element`, waits `failure`.
    static void end(Taken &taken, const std::exception_ptr &element, const std::exception_ptr &failure);
    void forgetSubscriber(const Key &key, std::uint64_t token);
    void forgetWatcher(std::uint64_t token);

    // Waits out `delay`, ending early when the caller stops (CancelledError)
    // or the connection is lost.
    QCoro::Task<void> delayOn(std::shared_ptr<Connection> connection, runtime::Duration delay,
                              std::stop_token stop);
    Advertisement advertisement(std::int64_t rssi, runtime::MonotonicTime at) const;
    void updateAdvertisement(std::optional<Bytes> manufacturerData, std::optional<std::string> name);

    const core::Uuid m_id;
    runtime::Clock &m_clock;
    std::stop_source m_lifetime;

    mutable std::mutex m_mutex;
    std::map<Key, Bytes> m_values;
    std::map<BLEUUID, std::set<BLEUUID>> m_services;
    std::map<Key, Push> m_push;
    std::map<Key, std::map<std::uint64_t, runtime::Sender<Notification>>> m_subscribers;
    std::map<std::uint64_t, runtime::Sender<std::exception_ptr>> m_dropWatchers;
    bool m_connected = false;
    std::shared_ptr<Connection> m_connection;
    // What discovery found in this connection.
    std::set<BLEUUID> m_discoveredServices;
    std::set<Key> m_discoveredCharacteristics;
    bool m_reachable = true;
    std::int64_t m_rssi = -55;
    runtime::Duration m_readDelay{0};
    std::optional<runtime::Duration> m_attachDelay;
    bool m_radioOn = true;
    std::map<std::uint64_t, runtime::Completion<void>> m_connectWaiters;
    std::set<BLEUUID> m_hanging;
    std::map<std::uint64_t, runtime::Completion<void>> m_hungSubscriptions;
    std::vector<TraceEvent> m_trace;
    std::string m_name;
    std::optional<std::string> m_advertisedName;
    std::optional<Bytes> m_manufacturerData;
    std::weak_ptr<SimulatedCentral> m_central;
    std::uint64_t m_lastToken = 0;
};

} // namespace taldo::ble
