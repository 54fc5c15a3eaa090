/*
 * Builds the device manager, answers queries about its slots and feeds what the drivers publish
 * back into the slot records. An event goes through the sink to the hub's subscribers and to an
 * observer, which posts a reaction to the manager's thread; that reaction updates the record some
 * time after the publisher has returned. Slot records live in one map that the queries read
 * directly, so both sides belong on the home thread. For a broadcast sensor the queries ask its
 * driver; for a connected peripheral they read the record.
 */
#include "ble/DeviceManager.h"

#include "ble/CapabilityMerge.h"
#include "ble/drivers/BroadcastDriver.h"
#include "ble/drivers/SensorDriver.h"
#include "ble/drivers/TrainerDriver.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <functional>

namespace taldo::ble {

// What the sink's callbacks hold of the manager: a weak hold, read only on
// the manager's home thread, and that thread's executor, to which every
// reaction is posted so that it never runs inside the publisher's call.
struct DeviceManager::Anchor {
    QPointer<DeviceManager> manager;
    // Starts as the executor of the thread that builds the manager; moveHome() replaces it, and
    // later() reads it for each reaction it posts.
    std::shared_ptr<runtime::Executor> home = runtime::Executor::current();

    // The sink of the manager's drivers: the hub, then the observers, which
    // keep the capabilities, the battery level and the crank mark of a slot.
    static EventSink sink(std::shared_ptr<EventHub> hub, const std::shared_ptr<Anchor> &anchor)
    {
        // The callbacks keep no strong hold, so a copy of the sink that outlives the manager does
        // not keep the anchor alive.
        std::weak_ptr<Anchor> weak = anchor;
        auto observer = [weak](const DeviceEvent &event) {
            // The needed fields are copied into the reaction because the event is only borrowed
            // for this call, while the reaction runs after it. Other event cases pass through
            // without touching a record.
            if (const auto *published = event.as<DeviceEvent::Capabilities>())
                later(weak, [slot = published->slot, capabilities = published->capabilities](DeviceManager &m) {
                    m.storeCapabilities(slot, capabilities);
                });
            else if (const auto *battery = event.as<DeviceEvent::Battery>())
                later(weak, [slot = battery->slot, percent = battery->percent](DeviceManager &m) {
                    m.keepBattery(slot, percent);
                });
        };
        auto onCrank = [weak](const SensorSlot &slot) {
            later(weak, [slot](DeviceManager &m) { m.crankCadenceSeen(slot); });
        };
        return EventSink{std::move(hub), std::move(observer), std::move(onCrank)};
    }
};

// Members are initialised in the order the header declares them: the hub must exist before the
// subscription and the sink, and the anchor before the sink that points at it.
DeviceManager::DeviceManager(std::shared_ptr<CentralLink> central, Timing timing, runtime::Clock &clock,
                             QObject *parent)
    : QObject(parent), m_central(std::move(central)), m_timing(timing), m_clock(clock),
      m_traces(std::make_shared<TraceStore>(clock)), m_hub(std::make_shared<EventHub>()),
      m_events(m_hub->subscribe(eventBuffer)), m_anchor(std::make_shared<Anchor>()),
      m_sink(Anchor::sink(m_hub, m_anchor))
{
    m_anchor->manager = this;
}

void DeviceManager::moveHome(QThread *thread)
{
    Q_ASSERT(runtime::isOnHome(this));
    // A slot or scan started earlier would have work bound to the old thread, so both maps must be
    // empty here.
    Q_ASSERT(m_slots.empty() && m_roomScans.empty());
    moveToThread(thread);
    // Without this, reactions would still be posted to the old thread while the object lives on
    // the new one.
    m_anchor->home = runtime::Executor::forThread(thread);
}

// Only signals the tasks and does not wait for them; the slot records, with their hold on links
// and drivers, go when the map is destroyed afterwards.
DeviceManager::~DeviceManager()
{
    // Every task resumes after this, finds the manager gone and ends.
    for (auto &[slot, record] : m_slots)
        for (auto *task : {&record.supervisor, &record.rssi, &record.batteryTask, &record.lostTimer, &record.readopt})
            if (*task)
                (*task)->request_stop();
    for (auto &[id, scan] : m_roomScans)
        scan.request_stop();
}

runtime::Channel<DeviceEvent> DeviceManager::subscribe()
{
    return m_hub->subscribe(eventBuffer);
}

std::size_t DeviceManager::subscriberCount() const
{
    return m_hub->subscriberCount();
}

runtime::Channel<CentralState> DeviceManager::centralState()
{
    return m_central->state();
}

BroadcastDriver *DeviceManager::Slot::broadcast() const
{
    const auto *driver = std::get_if<std::shared_ptr<BroadcastDriver>>(&device);
    return driver ? driver->get() : nullptr;
}

std::string DeviceManager::Slot::name() const
{
    if (const auto *g = gatt())
        return g->link->name();
    // A null gatt() means the variant holds its only other alternative, so broadcast() is used
    // without a check, as in peripheralId().
    if (auto advertised = broadcast()->state().advertisedName)
        return *advertised;
    return seedName;
}

core::Uuid DeviceManager::Slot::peripheralId() const
{
    if (const auto *g = gatt())
        return g->link->id();
    return broadcast()->id();
}

// Null for an unassigned slot. The pointer refers to a map node: adding other slots leaves it
// valid, erasing this one does not.
DeviceManager::Slot *DeviceManager::find(SensorSlot slot)
{
    const auto it = m_slots.find(slot);
    return it == m_slots.end() ? nullptr : &it->second;
}

const DeviceManager::Slot *DeviceManager::find(SensorSlot slot) const
{
    const auto it = m_slots.find(slot);
    return it == m_slots.end() ? nullptr : &it->second;
}

std::optional<Capabilities> DeviceManager::capabilities(SensorSlot slot) const
{
    Q_ASSERT(runtime::isOnHome(this));
    const auto *record = find(slot);
    if (!record)
        return std::nullopt;
    // The broadcast driver's own capabilities win; while it has none, the copy in the record
    // answers. Status and battery have no such fallback.
    if (const auto *driver = record->broadcast())
        if (auto own = driver->state().capabilities)
            return own;
    return record->capabilities;
}

std::optional<DeviceStatus> DeviceManager::status(SensorSlot slot) const
{
    Q_ASSERT(runtime::isOnHome(this));
    const auto *record = find(slot);
    if (!record)
        return std::nullopt;
    if (const auto *driver = record->broadcast())
        return driver->state().status;
    return record->status;
}

std::optional<std::int64_t> DeviceManager::battery(SensorSlot slot) const
{
    Q_ASSERT(runtime::isOnHome(this));
    const auto *record = find(slot);
    if (!record)
        return std::nullopt;
    if (const auto *driver = record->broadcast())
        return driver->state().battery;
    return record->battery;
}

std::vector<BleTrace> DeviceManager::trace() const
{
    return m_traces->all();
}

std::vector<RadioAdapter> DeviceManager::adapters() const
{
    return m_central->adapters();
}

std::vector<SensorSlot> DeviceManager::assigned() const
{
    Q_ASSERT(runtime::isOnHome(this));
    std::vector<SensorSlot> out;
    out.reserve(m_slots.size());
    for (const auto &[slot, record] : m_slots)
        out.push_back(slot);
    return out;
}

std::vector<RememberedDevice> DeviceManager::connected() const
{
    Q_ASSERT(runtime::isOnHome(this));
    std::vector<RememberedDevice> out;
    for (const auto &[slot, record] : m_slots) {
        if (const auto *g = record.gatt()) {
            if (record.status != DeviceStatus::connected)
                continue;
            // A device with no recorded sighting is stamped with the current wall time, and a link
            // without an advertised name falls back to the one kept in the record.
            out.push_back({g->link->id(), record.name(), slot, record.lastSeen.value_or(m_clock.wall()),
                           record.capabilities, Transport::gatt,
                           g->link->advertisedName() ? g->link->advertisedName() : record.advertisedName});
            continue;
        }
        const auto *driver = record.broadcast();
        if (driver->state().status != DeviceStatus::connected)
            continue;
        const auto state = driver->state();
        out.push_back({driver->id(), record.name(), slot, state.lastSeen.value_or(m_clock.wall()), state.capabilities,
                       Transport::broadcast, state.advertisedName ? state.advertisedName : record.advertisedName});
    }
    return out;
}

void DeviceManager::storeCapabilities(SensorSlot slot, const Capabilities &published)
{
    Q_ASSERT(runtime::isOnHome(this));
    auto *record = find(slot);
    if (!record)
        return;
    // The first set is stored as it is, since there is nothing learned to preserve yet; later sets
    // are merged.
    if (!record->capabilities) {
        record->capabilities = published;
        return;
    }
    // Stays empty unless the slot's driver is a trainer driver, the only kind asked for a live
    // cadence route.
    std::optional<CadenceRouting::Live> live;
    if (const auto *g = record->gatt())
        if (const auto *trainer = dynamic_cast<const TrainerDriver *>(g->driver.get()))
            live = trainer->liveRoute();
    record->capabilities = CapabilityMerge::merge(*record->capabilities, published, live);
}

void DeviceManager::keepBattery(SensorSlot slot, std::int64_t percent)
{
    if (auto *record = find(slot))
        record->battery = percent;
}

// Turns the first crank sighting into a cadence capability. With cadence false, the first call
// sets it true and publishes the whole set; a second call finds it true and publishes nothing.
void DeviceManager::crankCadenceSeen(SensorSlot slot)
{
    auto *record = find(slot);
    // Too early to change the capabilities: the slot is noted in m_pendingCadence instead, and no
    // event goes out.
    if (!record || record->status != DeviceStatus::connected || !record->capabilities) {
        m_pendingCadence.insert(slot);
        return;
    }
    if (record->capabilities->cadence)
        return;
    record->capabilities->cadence = true;
    m_sink.publish(DeviceEvent::capabilities(slot, *record->capabilities));
}

void DeviceManager::later(const std::weak_ptr<Anchor> &anchor, std::function<void(DeviceManager &)> reaction)
{
    struct Reaction final : runtime::Executor::Job {
        std::shared_ptr<Anchor> anchor;
        std::function<void(DeviceManager &)> body;
        void run() override
        {
            // The job's strong hold keeps the anchor alive but not the manager; the QPointer turns
            // null once the manager is destroyed, and the reaction is then skipped.
            if (auto *manager = anchor->manager.data())
                body(*manager);
        }
    };
    auto job = std::make_unique<Reaction>();
    job->anchor = anchor.lock();
    if (!job->anchor)
        return;
    job->body = std::move(reaction);
    // Copied out first because the job, which owns the anchor, is moved away in the call to
    // post().
    const auto home = job->anchor->home;
    home->post(std::move(job));
}

void DeviceManager::logLine(const std::string &line)
{
    qCInfo(runtime::lcDevices).noquote() << QString::fromStdString(line);
}

void DeviceManager::setStatus(SensorSlot slot, const core::Uuid &token, DeviceStatus status,
                              std::optional<std::string> detail)
{
    // Keeps work of an older assignment from changing or announcing the status of the slot's
    // present one. The record is written before publishing, so a query made in response sees the
    // new status.
    if (!isCurrent(slot, token))
        return;
    m_slots.at(slot).status = status;
    m_sink.publish(DeviceEvent::status(slot, status, std::move(detail)));
}

} // namespace taldo::ble
