#pragma once

#include "ble/Advertisement.h"
#include "ble/BleTrace.h"
#include "ble/CadenceProbeTiming.h"
#include "ble/Capabilities.h"
#include "ble/CentralLink.h"
#include "ble/CentralState.h"
#include "ble/DeviceEvent.h"
#include "ble/DeviceStatus.h"
#include "ble/DiscoveredPeripheral.h"
#include "ble/EventHub.h"
#include "ble/EventSink.h"
#include "ble/PeripheralLink.h"
#include "ble/RememberedDevice.h"
#include "ble/ScanFilter.h"
#include "ble/SensorKind.h"
#include "ble/SensorSlot.h"
#include "ble/TraceStore.h"
#include "ble/TrainerCommand.h"
#include "ble/Transport.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/FixedGear.h"
#include "core/blecodec/UndeclaredCadence.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace taldo::ble {

class BroadcastDriver;
class SensorDriver;

// Owns the athlete's sensor slots: scans, binds a peripheral or a
// broadcast-only thermometer to a slot, connects it and attaches its driver,
// supervises the link, reconnects it, declares it lost, looks for it again by
// name under a new identifier, polls its signal strength and battery, carries
// trainer commands to the trainer driver, and publishes everything the
// devices say on one stream of device events.
//
// Home: the devices thread, where it must be built (or moved by moveHome()
// before anything runs on it); the central, the links
// and the drivers share that thread and are called directly. Other threads
// reach it only through runtime::callOn. It is re-entrant at every co_await:
// every step that resumes re-checks that its slot still holds the assignment
// token it started with, and work of an older assignment stops without events.
// Per-slot tasks and room-scan readers are detached tasks whose handle is a
// std::stop_source; they hold the manager weakly and do nothing once it is
// gone. Destroying the manager stops them and releases the drivers; it
// disconnects nothing (remove() does).
class DeviceManager final : public QObject {
public:
    // Every duration the manager and its drivers use; the defaults are the
    // application's values, for the radio and the simulated central alike.
    struct Timing {
        runtime::Duration commandTimeout = std::chrono::seconds(2);
        // Bounds the first connect-and-attach of an assignment, and the wait for the radio.
        runtime::Duration connectTimeout = std::chrono::seconds(10);
        // Bounds one attach during reconnection.
        runtime::Duration attachTimeout = std::chrono::seconds(15);
        runtime::Duration attachRetry = std::chrono::seconds(1);
        // Time in reconnection after which the device counts as lost.
        runtime::Duration lostAfter = std::chrono::seconds(60);
        runtime::Duration crankStoppedAfter = std::chrono::seconds(3);
        // No value: no polling.
        std::optional<runtime::Duration> rssiInterval = std::chrono::seconds(2);
        std::optional<runtime::Duration> batteryInterval = std::chrono::seconds(300);
        // Spacing of the by-name scans of a lost device.
        runtime::Duration lostRetry = std::chrono::seconds(30);
        // How long after a drop the device is looked for by name.
        runtime::Duration readoptWindow = std::chrono::seconds(600);
        runtime::Duration readoptScan = std::chrono::seconds(10);
        runtime::Duration broadcastLost = std::chrono::seconds(60);
        runtime::Duration roomPoll = std::chrono::seconds(10);
        CadenceProbeTiming cadenceProbe{};

        friend bool operator==(const Timing &, const Timing &) = default;
    };

    // Status details: with `lost` while the device is searched for by name,
    // with `connected` after a re-adoption, and with `lost` when the radio
    // cannot give the peripheral of an assignment.
    static constexpr std::string_view searchingDetail = "buscando";
    static constexpr std::string_view readoptedDetail = "readoptado";
    static constexpr std::string_view unknownPeripheralDetail = "unknown peripheral";
    // Buffer of every event stream, in events.
    static constexpr std::size_t eventBuffer = 4096;
    // Candidates a room scan keeps for a consumer that falls behind.
    static constexpr std::size_t roomScanBuffer = 256;

    DeviceManager(std::shared_ptr<CentralLink> central, Timing timing, runtime::Clock &clock,
                  QObject *parent = nullptr);
    ~DeviceManager() override;

    // Moves a manager that has not started anything yet (no slot, no scan) to
    // `thread`: the reactions to its drivers' events are queued there, not on
    // the thread that built it. QObject::moveToThread alone would leave them
    // on the builder's thread.
    void moveHome(QThread *thread);

    // The manager's own subscription (newest 4096 events), counted by
    // subscriberCount(). Consumers that want events call subscribe().
    runtime::Channel<DeviceEvent> &events() { return m_events; }
    // Every event published from now on; keeps the newest 4096 unread ones.
    runtime::Channel<DeviceEvent> subscribe();
    std::size_t subscriberCount() const;
    runtime::Channel<CentralState> centralState();

    // Scanning (DeviceManagerScan.cpp).
    // What the central finds for the kind's services; for room sensors, every
    // advertisement that looks like a room thermometer, with its reading.
    runtime::Channel<DiscoveredPeripheral> startScan(SensorKind kind);
    // Ends every scan: the central's and the room scans.
    void stopScan();
    static std::optional<DiscoveredPeripheral> roomCandidate(const Advertisement &advertisement);

    // Assignment (DeviceManagerSlots.cpp). An assignment returns after its
    // first connection attempt; a broadcast one once its driver has started.
    QCoro::Task<void> assign(core::Uuid id, SensorSlot slot, std::stop_token stop = {});
    QCoro::Task<void> assign(core::Uuid id, SensorSlot slot, Transport transport, std::stop_token stop = {});
    QCoro::Task<void> remove(SensorSlot slot, std::stop_token stop = {});
    // Assigns every entry at once and returns when all have.
    QCoro::Task<void> reconnectRemembered(std::vector<RememberedDevice> devices, std::stop_token stop = {});

    // The trainer (slot "trainer" only). No value when no connected, attached
    // trainer took the command; a stop before it is handed over sends nothing.
    QCoro::Task<std::optional<core::blecodec::ControlResult>> send(TrainerCommand command,
                                                                   std::stop_token stop = {});
    QCoro::Task<void> setFixedGear(std::optional<core::blecodec::FixedGear> gear, std::stop_token stop = {});

    // Queries: nothing for a slot that is not assigned.
    std::optional<Capabilities> capabilities(SensorSlot slot) const;
    std::optional<DeviceStatus> status(SensorSlot slot) const;
    std::optional<std::int64_t> battery(SensorSlot slot) const;
    std::vector<BleTrace> trace() const;
    // The radio's adapters, the one in use marked (empty for a simulated radio).
    std::vector<RadioAdapter> adapters() const;
    // In slot order.
    std::vector<SensorSlot> assigned() const;
    // One entry per connected slot, in slot order, ready to be remembered.
    std::vector<RememberedDevice> connected() const;

    // Merges what a driver published into the slot's capabilities without
    // losing what was learned (CapabilityMerge). Called by the manager's own
    // event observer.
    void storeCapabilities(SensorSlot slot, const Capabilities &published);

private:
    struct Gatt {
        std::shared_ptr<PeripheralLink> link;
        std::shared_ptr<SensorDriver> driver;
    };
    using Device = std::variant<Gatt, std::shared_ptr<BroadcastDriver>>;

    struct Slot {
        core::Uuid token;
        Device device;
        std::string seedName;
        DeviceStatus status = DeviceStatus::connecting;
        std::optional<Capabilities> capabilities{};
        std::optional<core::Instant> lastSeen{};
        std::optional<std::stop_source> supervisor{};
        std::optional<std::stop_source> rssi{};
        std::optional<std::int64_t> battery{};
        std::optional<std::stop_source> batteryTask{};
        std::optional<std::stop_source> lostTimer{};
        std::optional<core::Uuid> lostTimerID{};
        bool wasConnected = false;
        std::optional<runtime::MonotonicTime> droppedAt{};
        std::optional<std::string> advertisedName{};
        std::optional<std::stop_source> readopt{};

        const Gatt *gatt() const { return std::get_if<Gatt>(&device); }
        BroadcastDriver *broadcast() const;
        // The link's name, or the broadcast sensor's advertised name, else the seed name.
        std::string name() const;
        core::Uuid peripheralId() const;
    };

    // A link's disconnection stream: one element per drop.
    using Drops = runtime::Channel<std::exception_ptr>;
    using Self = QPointer<DeviceManager>;
    struct Find {
        core::Uuid id;
        std::string name;
    };
    struct Anchor;

    // Scanning.
    QCoro::Task<bool> waitForPoweredOn(std::stop_token stop);
    // Until the radio is on, however long that takes; false when stopped.
    QCoro::Task<bool> untilPoweredOn(std::stop_token stop);

    // Drivers and capabilities.
    std::shared_ptr<SensorDriver> makeDriver(SensorSlot slot);
    void crankCadenceSeen(SensorSlot slot);
    void keepBattery(SensorSlot slot, std::int64_t percent);

    // Assignment.
    QCoro::Task<void> assign(core::Uuid id, SensorSlot slot, std::set<std::string> quirks,
                             std::optional<core::blecodec::HiddenField> hiddenCadence,
                             std::optional<std::string> connectedDetail, std::optional<std::string> advertisedName,
                             std::stop_token stop);
    QCoro::Task<void> clear(SensorSlot slot, core::Uuid id);
    QCoro::Task<void> assignBroadcast(core::Uuid id, SensorSlot slot, std::optional<std::string> name,
                                      std::optional<std::string> advertisedName);
    QCoro::Task<bool> teardown(SensorSlot slot);
    QCoro::Task<void> assignRemembered(RememberedDevice device, std::stop_token stop);

    // Connection.
    std::int64_t secondsSinceDrop(SensorSlot slot) const;
    bool isCurrent(SensorSlot slot, const core::Uuid &token) const;
    // Whether the manager still exists and the slot still holds the token.
    static bool current(const Self &self, SensorSlot slot, const core::Uuid &token);
    QCoro::Task<std::optional<Drops>> attempt(SensorSlot slot, core::Uuid token,
                                              std::optional<std::string> detail, std::stop_token stop);
    QCoro::Task<std::optional<Drops>> reconnect(SensorSlot slot, core::Uuid token, std::stop_token stop);

    // Supervision and loss.
    // For a slot that still holds the token: connected, with the link's drops to watch.
    Drops attached(SensorSlot slot, const core::Uuid &token, const std::shared_ptr<PeripheralLink> &link,
                   const SensorDriver &driver, Capabilities capabilities, Drops drops,
                   std::optional<std::string> detail);
    // Undoes the connection of an attempt that failed or is stale: detaches
    // the driver and disconnects the link, unless another assignment holds
    // that peripheral now (the connection is its own then).
    static QCoro::Task<void> letGo(Self self, SensorSlot slot, core::Uuid token, std::shared_ptr<PeripheralLink> link,
                                   std::shared_ptr<SensorDriver> driver);
    void startSupervisor(SensorSlot slot, const core::Uuid &token, std::optional<Drops> drops);
    QCoro::Task<void> supervise(SensorSlot slot, core::Uuid token, std::optional<Drops> drops, std::stop_token stop);
    void startLostTimer(SensorSlot slot, const core::Uuid &token);
    void stopLostTimer(SensorSlot slot, const core::Uuid &token);
    void lostTimerFired(SensorSlot slot, const core::Uuid &token, const core::Uuid &timer);

    // Re-adoption by name.
    static std::set<std::string> readoptNames(const Slot &slot);
    QCoro::Task<void> readopt(SensorSlot slot, core::Uuid token, runtime::MonotonicTime deadline,
                              std::stop_token stop);
    bool stillLost(SensorSlot slot, const core::Uuid &token, const std::stop_token &stop) const;
    QCoro::Task<std::optional<Find>> twin(SensorSlot slot, core::Uuid token, core::Uuid old,
                                          std::set<std::string> names, ScanFilter filter,
                                          runtime::MonotonicTime until, std::stop_token stop);
    // Whether an assignment other than this slot's under `token` holds the peripheral.
    bool heldByAnother(const core::Uuid &id, SensorSlot slot, const core::Uuid &token) const;
    QCoro::Task<void> adopt(SensorSlot slot, core::Uuid token, core::Uuid id, std::string name,
                            std::stop_token stop);

    // Polling.
    void startRSSI(SensorSlot slot, const std::shared_ptr<PeripheralLink> &link);
    void startBattery(SensorSlot slot, const core::Uuid &token, const std::shared_ptr<PeripheralLink> &link);

    // Sets the status of the current slot and publishes it; nothing for a stale token.
    static void logLine(const std::string &line);
    // Runs `reaction` later on the manager's thread when the manager still
    // exists; callable from any thread, never runs inside the caller.
    static void later(const std::weak_ptr<Anchor> &anchor, std::function<void(DeviceManager &)> reaction);
    // Stops a per-slot task and forgets its handle.
    static void cancel(std::optional<std::stop_source> &task);
    void setStatus(SensorSlot slot, const core::Uuid &token, DeviceStatus status,
                   std::optional<std::string> detail = std::nullopt);
    Slot *find(SensorSlot slot);
    const Slot *find(SensorSlot slot) const;

    const std::shared_ptr<CentralLink> m_central;
    const Timing m_timing;
    runtime::Clock &m_clock;
    const std::shared_ptr<TraceStore> m_traces;
    const std::shared_ptr<EventHub> m_hub;
    runtime::Channel<DeviceEvent> m_events;
    const std::shared_ptr<Anchor> m_anchor;
    const EventSink m_sink;
    std::map<SensorSlot, Slot> m_slots;
    std::set<SensorSlot> m_pendingCadence;
    std::map<core::Uuid, std::stop_source> m_roomScans;
    // Remembered devices waiting for the radio, by slot: an assignment or a
    // removal of the slot meanwhile takes the slot's entry away.
    std::map<SensorSlot, core::Uuid> m_radioWaits;
};

} // namespace taldo::ble
