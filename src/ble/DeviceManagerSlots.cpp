/*
 * Fills and empties the sensor slots and passes commands to the trainer. An assignment first tears
 * down what holds the slot or the device, then stores a record under a new random token; from
 * there a GATT device goes through attempt and the supervisor, while a broadcast device is left to
 * its driver. Waits give other calls room to change the same slot, so the code checks afterwards
 * that the manager still exists and that the slot or token is as expected. m_radioWaits plays that
 * part for a remembered device whose slot is still empty.
 */
#include "ble/DeviceManager.h"

#include "ble/TracingLink.h"
#include "ble/drivers/BroadcastDriver.h"
#include "ble/drivers/CadenceDriver.h"
#include "ble/drivers/HeartRateDriver.h"
#include "ble/drivers/PowerDriver.h"
#include "ble/drivers/TemperatureDriver.h"
#include "ble/drivers/TrainerDriver.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"

namespace taldo::ble {

using core::blecodec::ControlResult;
using core::blecodec::FixedGear;
using core::blecodec::HiddenField;

// A new SensorKind needs a case here: falling out of the switch reaches Q_UNREACHABLE, which is
// undefined behaviour in release builds.
std::shared_ptr<SensorDriver> DeviceManager::makeDriver(SensorSlot slot)
{
    switch (slot.kind) {
    case SensorKind::trainer:
        return std::make_shared<TrainerDriver>(slot, m_sink, m_clock, m_timing.commandTimeout,
                                               m_timing.crankStoppedAfter, m_timing.cadenceProbe);
    case SensorKind::heart_rate:
        return std::make_shared<HeartRateDriver>(slot, m_sink, m_clock);
    case SensorKind::power:
        return std::make_shared<PowerDriver>(slot, m_sink, m_clock, m_timing.crankStoppedAfter);
    case SensorKind::cadence:
        return std::make_shared<CadenceDriver>(slot, m_sink, m_clock, m_timing.crankStoppedAfter);
    case SensorKind::core_temp:
    case SensorKind::room_temp:
        return std::make_shared<TemperatureDriver>(slot, m_sink, m_clock, m_timing.roomPoll);
    }
    Q_UNREACHABLE();
}

QCoro::Task<void> DeviceManager::assign(core::Uuid id, SensorSlot slot, std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    return assign(id, slot, {}, std::nullopt, std::nullopt, std::nullopt, std::move(stop));
}

QCoro::Task<void> DeviceManager::assign(core::Uuid id, SensorSlot slot, Transport transport, std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    if (transport == Transport::broadcast)
        return assignBroadcast(id, slot, std::nullopt, std::nullopt);
    return assign(id, slot, {}, std::nullopt, std::nullopt, std::nullopt, std::move(stop));
}

// The full route for a GATT device, shared by the overloads above, remembered devices and
// re-adoption. It finishes after the first attempt, successful or not; further tries belong to the
// supervisor. quirks and hiddenCadence carry over what an earlier driver learned.
QCoro::Task<void> DeviceManager::assign(core::Uuid id, SensorSlot slot, std::set<std::string> quirks,
                                        std::optional<HiddenField> hiddenCadence,
                                        std::optional<std::string> connectedDetail,
                                        std::optional<std::string> advertisedName, std::stop_token stop)
{
    const Self self(this);
    // A remembered device waiting for the radio on this slot finds its entry gone and gives up.
    m_radioWaits.erase(slot);
    co_await clear(slot, id);
    if (!self)
        co_return;

    auto link = m_central->peripheral(id);
    if (!link) {
        // The peripheral may be missing just because the radio is not on yet, so the lookup is
        // repeated after the wait, with retrieve as the last resort.
        const bool on = co_await waitForPoweredOn(stop);
        if (!self)
            co_return;
        if (on) {
            link = m_central->peripheral(id);
            if (!link)
                if (auto found = m_central->retrieve({id}); !found.empty())
                    link = found.front();
        }
    }
    if (!link) {
        // No record exists at this point, so there is no token to set a status under and the event
        // is published directly.
        m_sink.publish(DeviceEvent::status(slot, DeviceStatus::lost, std::string(unknownPeripheralDetail)));
        co_return;
    }

    const auto token = core::Uuid::random();
    auto traced = std::make_shared<TracingLink>(
        link, slot, token, m_traces,
        [sink = m_sink, slot](std::uint64_t count) { sink.publish(DeviceEvent::dropped(slot, count)); });
    auto driver = makeDriver(slot);
    if (auto *trainer = dynamic_cast<TrainerDriver *>(driver.get())) {
        if (quirks.contains(std::string(Capabilities::resistanceUInt8)))
            trainer->setResistanceUInt8(true);
        if (hiddenCadence)
            trainer->setRememberedField(hiddenCadence);
    }
    // Another assignment of this slot won the race while this one was waiting.
    if (m_slots.contains(slot))
        co_return;

    // No wait lies between the check above and the emplace, so the slot is still free when the
    // record goes in.
    m_traces->begin(slot, token);
    Slot record{.token = token, .device = Gatt{traced, driver}, .seedName = traced->name()};
    record.advertisedName = std::move(advertisedName);
    m_slots.emplace(slot, std::move(record));
    logLine("assigned " + slot.description() + " to " + traced->name());
    setStatus(slot, token, DeviceStatus::connecting);

    auto drops = co_await attempt(slot, token, std::move(connectedDetail), stop);
    if (!current(self, slot, token))
        co_return;
    // Without a drop stream the supervisor goes straight into reconnect, whose lost timer needs
    // this status.
    if (!drops)
        setStatus(slot, token, DeviceStatus::reconnecting);
    startSupervisor(slot, token, std::move(drops));
}

// Frees the slot and takes the device from other slots that hold it. Those are collected first
// because teardown erases from m_slots, which would break a loop over it. They get an unassigned
// event; the slot itself does not, as it is being refilled.
QCoro::Task<void> DeviceManager::clear(SensorSlot slot, core::Uuid id)
{
    const Self self(this);
    co_await teardown(slot);
    if (!self)
        co_return;
    std::vector<SensorSlot> others;
    for (const auto &[other, record] : m_slots)
        if (other != slot && record.peripheralId() == id)
            others.push_back(other);
    for (const auto other : others) {
        const bool removed = co_await teardown(other);
        if (!self)
            co_return;
        if (removed)
            m_sink.publish(DeviceEvent::unassigned(other));
    }
}

// No link is connected and no supervisor runs; the driver lives on the advertisement stream,
// filtered to this id.
QCoro::Task<void> DeviceManager::assignBroadcast(core::Uuid id, SensorSlot slot, std::optional<std::string> name,
                                                 std::optional<std::string> advertisedName)
{
    const Self self(this);
    m_radioWaits.erase(slot);
    co_await clear(slot, id);
    if (!self || m_slots.contains(slot))
        co_return;

    const auto token = core::Uuid::random();
    auto driver = std::make_shared<BroadcastDriver>(slot, id, token, m_sink, m_traces, m_clock,
                                                    m_timing.broadcastLost);
    // A given name comes first, then the advertised name, then the link's; "Sensor" remains if the
    // central has no such peripheral either.
    std::string display = "Sensor";
    if (name)
        display = *name;
    else if (advertisedName)
        display = *advertisedName;
    else if (const auto link = m_central->peripheral(id))
        display = link->name();
    auto advertisements = m_central->advertisements(ScanFilter{std::nullopt, std::set<core::Uuid>{id}});

    m_traces->begin(slot, token);
    Slot record{.token = token, .device = driver, .seedName = display};
    record.advertisedName = std::move(advertisedName);
    m_slots.emplace(slot, std::move(record));
    logLine("assigned " + slot.description() + " to " + display + " (broadcast)");
    setStatus(slot, token, DeviceStatus::connecting);
    // Started last, when the record and the connecting status are in place for whatever the driver
    // reports.
    driver->start(std::move(advertisements));
}

QCoro::Task<void> DeviceManager::remove(SensorSlot slot, std::stop_token)
{
    Q_ASSERT(runtime::isOnHome(this));
    const Self self(this);
    // For a slot still waiting for the radio, erasing the wait is what cancels it: teardown then
    // finds no record, and no event goes out.
    m_radioWaits.erase(slot);
    const bool removed = co_await teardown(slot);
    if (removed && self)
        m_sink.publish(DeviceEvent::unassigned(slot));
}

// Returns false for an empty slot, which lets callers publish unassigned just for a real removal.
// The record is moved into this frame, so link and driver live until the disconnect ends. Nothing
// of the manager is touched after that wait, and callers must test self before they go on.
QCoro::Task<bool> DeviceManager::teardown(SensorSlot slot)
{
    m_traces->remove(slot);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end())
        co_return false;
    // Out of the map before any wait: every task of this assignment is stale from here on.
    Slot record = std::move(it->second);
    m_slots.erase(it);
    logLine("removed " + slot.description() + " (" + record.name() + ")");
    for (auto *task : {&record.supervisor, &record.rssi, &record.batteryTask, &record.lostTimer, &record.readopt})
        if (*task)
            (*task)->request_stop();
    if (const auto *g = record.gatt()) {
        g->driver->detach();
        co_await g->link->disconnect({});
    } else {
        record.broadcast()->stop();
    }
    co_return true;
}

QCoro::Task<void> DeviceManager::reconnectRemembered(std::vector<RememberedDevice> devices, std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    // Every assignment starts at once; they interleave at their waits.
    std::vector<QCoro::Task<void>> children;
    children.reserve(devices.size());
    for (auto &device : devices)
        children.push_back(assignRemembered(std::move(device), stop));
    for (auto &child : children)
        co_await std::move(child);
}

QCoro::Task<void> DeviceManager::assignRemembered(RememberedDevice device, std::stop_token stop)
{
    if (device.transport == Transport::broadcast) {
        co_await assignBroadcast(device.id, device.slot, device.name, device.advertisedName);
        co_return;
    }
    // A device of an earlier run waits for the radio however long it takes
    // (an adapter plugged in late, Bluetooth switched on later): the slot
    // stays empty meanwhile, and whatever fills or empties it first wins.
    const Self self(this);
    const auto wait = core::Uuid::random();
    // The entry marks the newest wait for the slot. If a second remembered device overwrites it,
    // or assign or remove erases it, the older wait no longer finds its own id below and ends
    // without assigning.
    m_radioWaits[device.slot] = wait;
    // The caller's stop ends the wait (the app stops it with the athlete's
    // partition), and nothing is assigned after it.
    const bool on = co_await untilPoweredOn(stop);
    if (!self)
        co_return;
    const auto it = m_radioWaits.find(device.slot);
    if (it == m_radioWaits.end() || it->second != wait)
        co_return;
    m_radioWaits.erase(it);
    if (!on || stop.stop_requested())
        co_return;

    std::set<std::string> quirks;
    std::optional<HiddenField> hidden;
    if (device.capabilities) {
        quirks = device.capabilities->quirks;
        hidden = device.capabilities->hiddenCadence;
    }
    co_await assign(device.id, device.slot, std::move(quirks), hidden, std::nullopt, device.advertisedName,
                    std::move(stop));
}

// Gives nullopt if the trainer cannot take a command now. stop is tested once, before the command
// goes out, and is not passed on to the driver.
QCoro::Task<std::optional<ControlResult>> DeviceManager::send(TrainerCommand command, std::stop_token stop)
{
    Q_ASSERT(runtime::isOnHome(this));
    const auto slot = SensorSlot::trainer;
    const auto *record = find(slot);
    if (!record || record->status != DeviceStatus::connected || !record->gatt())
        co_return std::nullopt;
    const auto driver = std::dynamic_pointer_cast<TrainerDriver>(record->gatt()->driver);
    if (!driver || !driver->hasQueue() || stop.stop_requested())
        co_return std::nullopt;
    const auto token = record->token;
    const Self self(this);
    auto performing = driver->perform(std::move(command));
    const auto result = co_await std::move(performing);
    // A refused command may have taught the driver a quirk.
    const auto learned = driver->capabilities();
    // The slot may have been reassigned during the command, and the old driver's findings must not
    // land in the new record.
    if (learned && current(self, slot, token))
        m_slots.at(slot).capabilities = learned;
    co_return result;
}

// Does nothing for an empty slot or a driver of another type. Unlike send, it does not ask for the
// connected status, so the gear can also be set while reconnecting.
QCoro::Task<void> DeviceManager::setFixedGear(std::optional<FixedGear> gear, std::stop_token)
{
    Q_ASSERT(runtime::isOnHome(this));
    const auto *record = find(SensorSlot::trainer);
    if (!record || !record->gatt())
        co_return;
    if (auto *trainer = dynamic_cast<TrainerDriver *>(record->gatt()->driver.get()))
        trainer->setFixedGear(gear);
}

} // namespace taldo::ble
