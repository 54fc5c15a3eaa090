/*
 * Scans for sensors, pairs and forgets them, and keeps the remembered list in step with the device
 * manager. beginScan detaches a collector that feeds upsert, and endScan cancels it and detaches a
 * second task that stops the manager's scan once the collector has ended. Both sides share
 * m_stopTask, the completion of the latest stop, so that a new scan starts only after that stop.
 * pick ends its scan before it assigns a device. pick and forget both save through persist and
 * free a primary role through releasePrimary.
 */
#include "app/models/DevicesModel.h"

#include "app/models/AppModel.h"
#include "app/models/ManagerCall.h"
#include "app/models/RememberedDevicesStore.h"
#include "ble/RememberedDevices.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <set>

namespace taldo::app {

namespace {

using ble::SensorSlot;

constexpr std::string_view unnamed = "Sin nombre";

// Completes `done` however `work` ends.
QCoro::Task<void> completing(QCoro::Task<void> work, runtime::Completion<void> done)
{
    try {
        co_await std::move(work);
    } catch (...) {
        // Completed before the rethrow, since nothing runs here after it and a task waiting on
        // `done` would stay suspended for good.
        done.complete();
        throw;
    }
    done.complete();
}

// Feeds one scan's finds to the model. The model is held through a QPointer because it can be
// destroyed while this task is suspended; what is found after that is dropped. The ticket is owned
// by the coroutine and so lasts as long as the scan is being read.
QCoro::Task<void> collect(QPointer<DevicesModel> self, ble::DeviceManager *manager, ble::SensorKind kind,
                          std::optional<runtime::Completion<void>> pendingStop,
                          std::unique_ptr<DeviceWork::Ticket> ticket)
{
    const std::stop_token stop = ticket->token();
    if (pendingStop)
        co_await pendingStop->wait();
    // Cancellation can arrive during the wait above, and then startScan is not called at all.
    if (stop.stop_requested())
        co_return;
    auto starting = onManager(manager, [kind](ble::DeviceManager &m) { return m.startScan(kind); }, stop);
    auto found = co_await std::move(starting);
    while (auto peripheral = co_await found.next(stop))
        if (self)
            self->upsert(std::move(*peripheral));
}

// The ticket keeps the manager until the scan has been stopped.
QCoro::Task<void> stopAfter(ble::DeviceManager *manager, std::optional<runtime::Completion<void>> previous,
                            runtime::Completion<void> collector, [[maybe_unused]] std::unique_ptr<DeviceWork::Ticket> ticket)
{
    // The order matters: first the earlier stop, then the end of the collector, then stopScan.
    // Sent sooner, stopScan could reach the manager while the collector is still starting its
    // scan.
    if (previous)
        co_await previous->wait();
    co_await collector.wait();
    auto stopping = onManager(manager, [](ble::DeviceManager &m) { m.stopScan(); });
    co_await std::move(stopping);
}

} // namespace

void DevicesModel::upsert(ble::DiscoveredPeripheral peripheral)
{
    // Edits a copy and hands the whole list to setScanResults. Devices are matched by id: a known
    // one is replaced in place and a new one goes to the end, so rows A, B stay in that order when
    // A is heard again.
    auto results = m_scanResults;
    const auto it = std::find_if(results.begin(), results.end(), [&](const auto &p) { return p.id == peripheral.id; });
    if (it == results.end()) {
        results.push_back(std::move(peripheral));
    } else {
        // A later advertisement without a name keeps the name first heard.
        if (!peripheral.name)
            peripheral.name = it->name;
        *it = std::move(peripheral);
    }
    setScanResults(std::move(results));
}

// The returned id stands for this scan and must be given to endScan or pick to end it.
core::Uuid DevicesModel::beginScan(SensorSlot slot, AppModel &app)
{
    // A scan still running is asked to stop. Its id is replaced below, so a late endScan carrying
    // the old id cannot end the new scan.
    if (m_scanTask)
        m_scanTask->request_stop();
    const core::Uuid id = core::Uuid::random();
    m_scanID = id;
    setScanRole(slot);
    setScanResults({});
    std::stop_source task;
    runtime::Completion<void> done;
    m_scanTask = task;
    m_scanDone = done;
    // The collector receives the current m_stopTask and waits for it before it starts scanning.
    // Being detached, it reports its end only through `done`, which endScan later waits for.
    runtime::detach(completing(collect(QPointer(this), app.devices(), slot.kind, m_stopTask,
                                       app.deviceWork().enter(task.get_token())),
                               done),
                    "device scan", runtime::lcDevices);
    return id;
}

// Only the id of the current scan stops anything. With another id the call just waits for the
// latest stop, or returns at once when there has been none.
QCoro::Task<void> DevicesModel::endScan(core::Uuid scan, AppModel &app)
{
    if (m_scanID == scan && m_scanTask) {
        // The scan's state is cleared before the first co_await. A second call with the same id,
        // made while this one is suspended, therefore takes the lower branch and waits for the
        // same stop.
        std::stop_source task = *std::exchange(m_scanTask, std::nullopt);
        runtime::Completion<void> collector = m_scanDone.value_or(runtime::Completion<void>());
        m_scanDone.reset();
        m_scanID.reset();
        setScanRole(std::nullopt);
        task.request_stop();
        runtime::Completion<void> stopped;
        // Stops form a chain: the new completion takes the place of the old one, which the new
        // stop waits for. With stops 1 and 2, stop 2 waits for 1, and a scan begun afterwards
        // waits for 2.
        std::optional<runtime::Completion<void>> previous = std::exchange(m_stopTask, stopped);
        runtime::detach(
            completing(stopAfter(app.devices(), std::move(previous), collector, app.deviceWork().enter()), stopped),
            "scan stop", runtime::lcDevices);
        co_await stopped.wait();
        co_return;
    }
    if (m_stopTask) {
        // Waits on a copy, since m_stopTask can be replaced while this coroutine is suspended.
        const runtime::Completion<void> pending = *m_stopTask;
        co_await pending.wait();
    }
}

QCoro::Task<void> DevicesModel::pick(ble::DiscoveredPeripheral peripheral, SensorSlot slot, core::Uuid scan,
                                     AppModel &app)
{
    co_await endScan(scan, app);
    ble::DeviceManager *manager = app.devices();
    const auto connectedNow = [manager]() { return onManager(manager, [](ble::DeviceManager &m) { return m.connected(); }); };

    // A device that already serves as power meter is refused for the cadence slot. The remembered
    // list is checked too, because a meter may be known without being connected now.
    if (slot == SensorSlot::cadence) {
        auto listing = connectedNow();
        const auto connected = co_await std::move(listing);
        std::set<core::Uuid> meters;
        for (const auto &device : connected)
            if (device.slot.kind == ble::SensorKind::power)
                meters.insert(device.id);
        for (const auto &device : m_remembered)
            if (device.slot.kind == ble::SensorKind::power)
                meters.insert(device.id);
        if (meters.contains(peripheral.id)) {
            setNotice(Notice{"Este potenciómetro ya aporta la cadencia.", design::ChipTone::neutral});
            // Leaves before any slot is touched, though the scan has already ended.
            co_return;
        }
    }

    auto listing = connectedNow();
    const auto connected = co_await std::move(listing);
    // Collects the other slots this device holds, so that it ends up in one only. The set removes
    // duplicates: a device both connected and remembered as power gives a single removal.
    std::set<SensorSlot> others;
    for (const auto &list : {connected, m_remembered})
        for (const auto &device : list)
            if (device.id == peripheral.id && device.slot != slot)
                others.insert(device.slot);
    for (const SensorSlot other : others) {
        auto removing = onManager(manager, [other](ble::DeviceManager &m) { return m.remove(other); });
        co_await std::move(removing);
        setState(other, RoleState{});
        clearValues(other);
        co_await releasePrimary(other, app);
    }

    // For a room temperature sensor the name alone is enough to choose broadcast, even without a
    // decoded broadcast. The same name picked for another kind of sensor stays on gatt.
    const bool broadcast =
        peripheral.broadcast ||
        (slot.kind == ble::SensorKind::room_temp && peripheral.name && isGoveeName(*peripheral.name));
    const ble::Transport transport = broadcast ? ble::Transport::broadcast : ble::Transport::gatt;
    // The row shows the device as connecting before the manager is asked, as the answer may take a
    // while.
    RoleState entry;
    entry.status = ble::DeviceStatus::connecting;
    entry.name = peripheral.name.value_or(std::string(unnamed));
    entry.transport = transport;
    setState(slot, std::move(entry));
    clearValues(slot);
    const core::Uuid id = peripheral.id;
    // A connection can take long: it gives way to the app model going away.
    auto assigning = onManager(
        manager, [id, slot, transport](ble::DeviceManager &m) { return m.assign(id, slot, transport); },
        app.deviceWork().token());
    co_await std::move(assigning);

    auto relisting = connectedNow();
    const auto after = co_await std::move(relisting);
    // The manager's own record is preferred. If the device is not in its list, a record is built
    // from the scan data, so the pick is remembered all the same.
    const auto record = std::find_if(after.begin(), after.end(),
                                     [&](const auto &d) { return d.slot == slot && d.id == peripheral.id; });
    const ble::RememberedDevice device =
        record != after.end()
            ? *record
            : ble::RememberedDevice{peripheral.id,         peripheral.name.value_or(std::string(unnamed)),
                                    slot,                  app.clock().wall(),
                                    std::nullopt,          transport,
                                    peripheral.name};
    auto persisting = persist(app, [device](std::vector<ble::RememberedDevice> list) {
        return ble::RememberedDevices::merge(list, device);
    });
    co_await std::move(persisting);
}

QCoro::Task<void> DevicesModel::forget(SensorSlot slot, AppModel &app)
{
    auto removing = onManager(app.devices(), [slot](ble::DeviceManager &m) { return m.remove(slot); });
    co_await std::move(removing);
    setState(slot, RoleState{});
    clearValues(slot);
    auto persisting = persist(app, [slot](std::vector<ble::RememberedDevice> list) {
        return ble::RememberedDevices::forget(list, slot);
    });
    co_await std::move(persisting);
    co_await releasePrimary(slot, app);
}

QCoro::Task<void> DevicesModel::releasePrimary(SensorSlot slot, AppModel &app)
{
    // An unset primary matches no slot, and a slot that is primary for neither metric changes
    // nothing.
    if (m_primaryPower == slot.id())
        co_await setPrimary(session::Metric::power, std::nullopt, app);
    if (m_primaryHR == slot.id())
        co_await setPrimary(session::Metric::hr, std::nullopt, app);
}

// A failed save is not passed on: the caller continues, so forget still releases the primary.
QCoro::Task<void> DevicesModel::persist(
    AppModel &app, std::function<std::vector<ble::RememberedDevice>(std::vector<ble::RememberedDevice>)> transform)
{
    try {
        auto updating = RememberedDevicesStore::shared().update(app, std::move(transform));
        setRemembered(co_await std::move(updating));
        co_return;
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "remembered devices not saved: %s", e.what());
    }
    // Reached only after a failure. The recovery stands outside the handler because C++ does not
    // allow co_await inside a catch block. Reading the list again replaces the model's copy with
    // what the app holds.
    setNotice(Notice{"No se pudieron guardar los dispositivos recordados.", design::ChipTone::bad});
    setRemembered(co_await app.rememberedDevices());
}

} // namespace taldo::app
