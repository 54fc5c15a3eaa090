/*
 * Looks for a lost device under a new id, and runs the periodic RSSI and battery reads. readopt
 * alternates scan windows, run by twin, with sleeps until its deadline; a match goes to adopt,
 * which hands the slot over through assign. The search lasts only while the slot's status is lost,
 * so a reconnection that gets through ends it. The pollers stop through the handles kept in the
 * slot's record.
 */
#include "ble/DeviceManager.h"

#include "core/blecodec/Battery.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "runtime/Timeout.h"

#include <algorithm>

namespace taldo::ble {

using core::blecodec::BatteryLevel;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using core::blecodec::HiddenField;

namespace {

// The link layer's name for a peripheral that reports none.
constexpr std::string_view kNoName = "Sensor";

// Reads first and sleeps afterwards. A failed read is dropped and tried again after the interval;
// a cancelled sleep leaves through the loop condition. The task holds its own link and sink and
// needs no manager, but the clock is a reference and has to outlive it.
QCoro::Task<void> pollRSSI(std::shared_ptr<PeripheralLink> link, EventSink sink, SensorSlot slot,
                           runtime::Duration interval, runtime::Clock &clock, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        try {
            const auto dBm = co_await link->readRSSI();
            // The slot may have been torn down while the read was out.
            if (stop.stop_requested())
                break;
            sink.publish(DeviceEvent::rssi(slot, dBm));
        } catch (const std::exception &) {
        }
        try {
            co_await clock.sleep(interval, stop);
        } catch (const runtime::CancelledError &) {
        }
    }
}

} // namespace

// Gives at most two distinct names, and none for a broadcast slot. The placeholder is left out
// because it would match a stranger that also reports no name.
std::set<std::string> DeviceManager::readoptNames(const Slot &slot)
{
    const auto *gatt = slot.gatt();
    if (!gatt)
        return {};
    std::set<std::string> names;
    const auto add = [&names](const std::optional<std::string> &name) {
        if (name && !name->empty() && *name != kNoName)
            names.insert(*name);
    };
    add(gatt->link->name());
    add(slot.advertisedName ? slot.advertisedName : gatt->link->advertisedName());
    return names;
}

QCoro::Task<void> DeviceManager::readopt(SensorSlot slot, core::Uuid token, runtime::MonotonicTime deadline,
                                         std::stop_token stop)
{
    const auto *record = find(slot);
    if (!record || record->token != token || !record->gatt())
        co_return;
    // The id, names and services are taken before the first wait, since the record may be gone
    // after it.
    const auto old = record->gatt()->link->id();
    const auto names = readoptNames(*record);
    const auto services = scanServices(slot.kind);
    const ScanFilter filter{std::set<BLEUUID>(services.begin(), services.end()), std::nullopt};

    const Self self(this);
    const auto searching = [&] { return self && stillLost(slot, token, stop); };
    while (searching() && m_clock.now() < deadline) {
        const auto start = m_clock.now();
        // Both limits count from the start of the round. With a 10 s scan, a 60 s retry and a
        // start at 100 s, the scan runs to 110 s and the next round begins at 160 s; a deadline of
        // 130 s would cut that sleep short and end the loop.
        auto window =
            twin(slot, token, old, names, filter, std::min(start + m_timing.readoptScan, deadline), stop);
        const auto found = co_await std::move(window);
        if (!searching())
            co_return;
        if (found) {
            auto adoption = adopt(slot, token, found->id, found->name, stop);
            co_await std::move(adoption);
            co_return;
        }
        try {
            co_await m_clock.sleep(std::min(start + m_timing.lostRetry, deadline), stop);
        } catch (const runtime::CancelledError &) {
        }
        if (!self)
            co_return;
    }
    // The deadline passed without a match. The handle is dropped because this task is ending, and
    // lost is set again, this time without the searching detail.
    if (searching()) {
        m_slots.at(slot).readopt.reset();
        setStatus(slot, token, DeviceStatus::lost);
    }
}

// isCurrent comes first because at() throws for an empty slot.
bool DeviceManager::stillLost(SensorSlot slot, const core::Uuid &token, const std::stop_token &stop) const
{
    return isCurrent(slot, token) && !stop.stop_requested() && m_slots.at(slot).status == DeviceStatus::lost;
}

// Returns the first advertisement that carries one of the names under a different id. The old id
// is skipped, as reconnect is still trying it. A timeout, a stop or the end of the stream gives
// nullopt; other errors pass to the caller.
QCoro::Task<std::optional<DeviceManager::Find>> DeviceManager::twin(SensorSlot slot, core::Uuid token,
                                                                    core::Uuid old, std::set<std::string> names,
                                                                    ScanFilter filter, runtime::MonotonicTime until,
                                                                    std::stop_token stop)
{
    auto advertisements = m_central->advertisements(std::move(filter));
    const Self self(this);
    // A peripheral another slot holds is never taken from it.
    auto matcher = [&advertisements, &names, self, slot, token,
                    old](std::stop_token s) -> QCoro::Task<std::optional<Find>> {
        while (auto advertisement = co_await advertisements.next(s)) {
            if (!self)
                co_return std::nullopt;
            if (advertisement->id == old || self->heldByAnother(advertisement->id, slot, token))
                continue;
            // Either name may match, but the result prefers the advertisement's name: with name
            // "Bike" and local name "Bike 7", a match on "Bike 7" is returned as "Bike".
            for (const auto *candidate : {&advertisement->name, &advertisement->localName})
                if (*candidate && names.contains(**candidate))
                    co_return Find{advertisement->id, advertisement->name.value_or(**candidate)};
        }
        co_return std::nullopt;
    };
    // until may already have passed, and the clamp keeps the timeout from going negative.
    const auto left = std::max(until - m_clock.now(), runtime::Duration::zero());
    auto task = runtime::withTimeout(m_clock, left, matcher, std::move(stop));
    try {
        co_return co_await std::move(task);
    } catch (const runtime::TimeoutError &) {
    } catch (const runtime::CancelledError &) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> DeviceManager::adopt(SensorSlot slot, core::Uuid token, core::Uuid id, std::string name,
                                       std::stop_token stop)
{
    if (!isCurrent(slot, token))
        co_return;
    auto &record = m_slots.at(slot);
    // This task is the one running the adoption: the teardown of the old
    // record must not stop it.
    record.readopt.reset();
    logLine("readopted " + slot.description() + " as " + name + ", new id " + id.toString());
    // clear publishes unassigned for other slots but not for this one, so this event is what tells
    // observers that the device changed.
    m_sink.publish(DeviceEvent::replaced(slot, id, name));
    std::set<std::string> quirks;
    std::optional<HiddenField> hidden;
    // Copied before assign, whose teardown destroys this record, so that the new driver starts
    // with what the old one had learned.
    if (record.capabilities) {
        quirks = record.capabilities->quirks;
        hidden = record.capabilities->hiddenCadence;
    }
    auto assignment = assign(id, slot, std::move(quirks), hidden, std::string(readoptedDetail), std::nullopt, stop);
    co_await std::move(assignment);
}

void DeviceManager::startRSSI(SensorSlot slot, const std::shared_ptr<PeripheralLink> &link)
{
    auto *record = find(slot);
    if (!record)
        return;
    cancel(record->rssi);
    if (!m_timing.rssiInterval)
        return;
    std::stop_source handle;
    record->rssi = handle;
    runtime::detach(pollRSSI(link, m_sink, slot, *m_timing.rssiInterval, m_clock, handle.get_token()),
                    "rssi poller", runtime::lcDevices);
}

// Sleeps before the first read, unlike the RSSI poller, so the level is first asked for one
// interval after the attach. Without an interval the old poller is still cancelled and no new one
// starts.
void DeviceManager::startBattery(SensorSlot slot, const core::Uuid &token,
                                 const std::shared_ptr<PeripheralLink> &link)
{
    auto *record = find(slot);
    if (!record)
        return;
    cancel(record->batteryTask);
    if (!m_timing.batteryInterval)
        return;
    std::stop_source handle;
    record->batteryTask = handle;
    // The level the manager keeps comes from the battery events it observes,
    // these included: an unchanged level is not published again.
    runtime::detach(
        [self = Self(this), interval = *m_timing.batteryInterval, link, slot, token, sink = m_sink,
         &clock = m_clock, stop = handle.get_token()]() -> QCoro::Task<void> {
            while (!stop.stop_requested()) {
                try {
                    co_await clock.sleep(interval, stop);
                } catch (const runtime::CancelledError &) {
                }
                if (stop.stop_requested() || !self)
                    co_return;
                std::optional<std::int64_t> level;
                try {
                    const auto bytes =
                        co_await link->read(BLEService::battery(), BLECharacteristic::batteryLevel(), stop);
                    level = BatteryLevel::parse(bytes);
                } catch (const std::exception &) {
                    continue;
                }
                if (!level || !current(self, slot, token))
                    continue;
                if (self->battery(slot) != level)
                    sink.publish(DeviceEvent::battery(slot, *level));
            }
        },
        "battery poller", runtime::lcDevices);
}

} // namespace taldo::ble
