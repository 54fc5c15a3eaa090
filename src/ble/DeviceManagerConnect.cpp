/*
 * Connects a slot's GATT device and keeps it connected. The first try is attempt; after it
 * startSupervisor launches supervise, which waits on the link's drop stream and then runs
 * reconnect until the device is back or the assignment ends. Both successful routes go through
 * attached, which records the capabilities, reports connected and starts the pollers. While
 * reconnect retries, a lost timer runs beside it and may start a search by name. The tasks share
 * the slot's record, so after a wait they compare the token they were started with against the
 * record's before touching it.
 */
#include "ble/DeviceManager.h"

#include "ble/CapabilityMerge.h"
#include "ble/Timeout.h"
#include "ble/drivers/SensorDriver.h"
#include "ble/drivers/TrainerDriver.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <chrono>

namespace taldo::ble {

namespace {

// Connect-failure lines of one reconnection run are at least this far apart.
constexpr auto kQuietConnectFailures = std::chrono::seconds(30);

// The error has to be non-null, because rethrowing a null exception_ptr is undefined; the callers
// test it first.
std::string describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Joins connect and attach so that one timeout can cover both. Link and driver come in by value,
// so the coroutine frame owns them across the waits even if the slot's record goes away.
QCoro::Task<Capabilities> connectAndAttach(std::shared_ptr<PeripheralLink> link, std::shared_ptr<SensorDriver> driver,
                                           std::stop_token stop)
{
    co_await link->connect(stop);
    co_return co_await driver->attach(link, stop);
}

// A stop ends the sleep early and is swallowed here; the retry loop notices it in its own
// condition.
QCoro::Task<void> pause(runtime::Clock &clock, runtime::Duration duration, std::stop_token stop)
{
    try {
        co_await clock.sleep(duration, std::move(stop));
    } catch (const runtime::CancelledError &) {
    }
}

} // namespace

// Signals the task but does not wait for it to finish. Emptying the optional loses nothing, since
// the task's token shares the stop state and still sees the request.
void DeviceManager::cancel(std::optional<std::stop_source> &task)
{
    if (task) {
        task->request_stop();
        task.reset();
    }
}

// Whole seconds, cut off rather than rounded: 2.9 s gives 2. Without a drop the result is 0, which
// is also what failure lines show while the very first connection is still being tried.
std::int64_t DeviceManager::secondsSinceDrop(SensorSlot slot) const
{
    const auto *record = find(slot);
    if (!record || !record->droppedAt)
        return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(m_clock.now() - *record->droppedAt).count();
}

bool DeviceManager::isCurrent(SensorSlot slot, const core::Uuid &token) const
{
    const auto *record = find(slot);
    return record && record->token == token;
}

bool DeviceManager::current(const Self &self, SensorSlot slot, const core::Uuid &token)
{
    return self && self->isCurrent(slot, token);
}

// Gives back a link that is no longer wanted. The disconnect is skipped if another assignment
// holds the same peripheral, as it would cut that one's connection; with the manager gone there is
// no one to ask, and the link is disconnected.
QCoro::Task<void> DeviceManager::letGo(Self self, SensorSlot slot, core::Uuid token,
                                       std::shared_ptr<PeripheralLink> link, std::shared_ptr<SensorDriver> driver)
{
    driver->detach();
    if (self && self->heldByAnother(link->id(), slot, token))
        co_return;
    co_await link->disconnect({});
}

// The same slot under a different token counts as another holder too. If a slot is reassigned to
// the same peripheral while the old attempt is still out, the old token gets true here and letGo
// leaves the new connection alone.
bool DeviceManager::heldByAnother(const core::Uuid &id, SensorSlot slot, const core::Uuid &token) const
{
    for (const auto &[other, record] : m_slots)
        if (record.peripheralId() == id && (other != slot || record.token != token))
            return true;
    return false;
}

// Makes the first try, with connect and attach together inside connectTimeout. Success returns the
// drop stream for supervise to wait on; nullopt means that the assignment is over or that
// reconnect has to take up the work.
QCoro::Task<std::optional<DeviceManager::Drops>> DeviceManager::attempt(SensorSlot slot, core::Uuid token,
                                                                        std::optional<std::string> detail,
                                                                        std::stop_token stop)
{
    const auto *record = find(slot);
    if (!record || record->token != token || !record->gatt())
        co_return std::nullopt;
    const auto link = record->gatt()->link;
    const auto driver = record->gatt()->driver;
    auto drops = link->disconnected();
    // Clears a mark left by an earlier try, which attached would otherwise count as cadence for
    // this one.
    m_pendingCadence.erase(slot);

    const Self self(this);
    std::optional<Capabilities> capabilities;
    std::exception_ptr failure;
    try {
        auto task = ble::withTimeout(
            m_clock, m_timing.connectTimeout,
            [link, driver](std::stop_token s) { return connectAndAttach(link, driver, s); }, stop);
        capabilities = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (capabilities && current(self, slot, token))
        co_return attached(slot, token, link, *driver, std::move(*capabilities), std::move(drops), std::move(detail));

    // Reached after a failure, and also after a success that came too late because the slot had
    // been reassigned meanwhile.
    co_await letGo(self, slot, token, link, driver);
    if (failure && current(self, slot, token) && !stop.stop_requested())
        logLine("attach failed " + slot.description() + ": " + describe(failure) + ", first attempt");
    co_return std::nullopt;
}

QCoro::Task<std::optional<DeviceManager::Drops>> DeviceManager::reconnect(SensorSlot slot, core::Uuid token,
                                                                          std::stop_token stop)
{
    const Self self(this);
    // Started once for the whole run, so failed tries do not push the lost status back.
    startLostTimer(slot, token);
    std::optional<runtime::MonotonicTime> lastLogged;
    bool quiet = false;
    while (current(self, slot, token) && !stop.stop_requested()) {
        const auto *record = find(slot);
        if (!record->gatt())
            break;
        const auto link = record->gatt()->link;
        const auto driver = record->gatt()->driver;
        m_pendingCadence.erase(slot);
        if (!quiet)
            logLine("pending connection issued for " + slot.description() + " (" + link->name() + ")");

        std::exception_ptr failure;
        try {
            // There is no timeout here, unlike in attempt: the connect may stay pending until the
            // device comes back, and the stop token is what ends it early.
            co_await link->connect(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!current(self, slot, token) || stop.stop_requested())
                break;
            const auto now = m_clock.now();
            // Thins out repeated failures. Say connects fail at 0, 10, 20 and 30 s: the first is
            // logged, the next two are quiet, and the last is logged again since 30 < 30 is false.
            // quiet also silences the pending line of the following round.
            if (lastLogged && now - *lastLogged < kQuietConnectFailures) {
                quiet = true;
            } else {
                lastLogged = now;
                quiet = false;
                logLine("connect failed " + slot.description() + ": " + describe(failure) + ", " +
                        std::to_string(secondsSinceDrop(slot)) + " s since the drop");
            }
            co_await pause(m_clock, m_timing.attachRetry, stop);
            continue;
        }

        auto drops = link->disconnected();
        // The slot may have been torn down just as the connect went through; the fresh link is
        // then given back instead of being left open.
        if (!current(self, slot, token) || stop.stop_requested()) {
            co_await letGo(self, slot, token, link, driver);
            break;
        }
        std::optional<Capabilities> capabilities;
        try {
            auto task = ble::withTimeout(
                m_clock, m_timing.attachTimeout,
                [link, driver](std::stop_token s) { return driver->attach(link, s); }, stop);
            capabilities = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await letGo(self, slot, token, link, driver);
            if (!current(self, slot, token) || stop.stop_requested())
                break;
            logLine("attach failed " + slot.description() + ": " + describe(failure) + ", " +
                    std::to_string(secondsSinceDrop(slot)) + " s since the drop");
            co_await pause(m_clock, m_timing.attachRetry, stop);
            quiet = false;
            continue;
        }
        if (!current(self, slot, token)) {
            co_await letGo(self, slot, token, link, driver);
            break;
        }
        auto watched = attached(slot, token, link, *driver, std::move(*capabilities), std::move(drops), std::nullopt);
        // Also ends a search by name that the lost timer may have begun, as the original device is
        // back.
        stopLostTimer(slot, token);
        co_return std::move(watched);
    }
    if (self)
        stopLostTimer(slot, token);
    co_return std::nullopt;
}

// Turns a finished attach into the connected state. The caller must have checked the token with no
// wait in between, as at() throws for an empty slot. drops just passes through, so that the caller
// can return it to the supervisor.
DeviceManager::Drops DeviceManager::attached(SensorSlot slot, const core::Uuid &token,
                                             const std::shared_ptr<PeripheralLink> &link, const SensorDriver &driver,
                                             Capabilities capabilities, Drops drops,
                                             std::optional<std::string> detail)
{
    auto &record = m_slots.at(slot);
    if (m_pendingCadence.erase(slot))
        capabilities.cadence = true;
    if (const auto *trainer = dynamic_cast<const TrainerDriver *>(&driver))
        capabilities = CapabilityMerge::withLiveRoute(std::move(capabilities), trainer->liveRoute());
    record.capabilities = capabilities;
    record.lastSeen = m_clock.wall();
    record.wasConnected = true;
    m_sink.publish(DeviceEvent::capabilities(slot, capabilities));
    const auto head = "connected " + slot.description() + " (" + link->name() + "): ";
    // droppedAt stays empty until a connection drops, so a device that got in after failed first
    // tries is still logged as first.
    if (record.droppedAt)
        logLine(head + std::to_string(secondsSinceDrop(slot)) + " s since the drop");
    else
        logLine(head + "first");
    setStatus(slot, token, DeviceStatus::connected, std::move(detail));
    startRSSI(slot, link);
    startBattery(slot, token, link);
    return drops;
}

// With drops the supervisor begins by waiting for a drop, without them by reconnecting. One
// already in the record is stopped first, so that two do not drive the same link.
void DeviceManager::startSupervisor(SensorSlot slot, const core::Uuid &token, std::optional<Drops> drops)
{
    auto *record = find(slot);
    if (!record)
        return;
    cancel(record->supervisor);
    std::stop_source handle;
    record->supervisor = handle;
    runtime::detach(
        [self = Self(this), slot, token, drops = std::move(drops),
         stop = handle.get_token()]() mutable -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto task = self->supervise(slot, token, std::move(drops), stop);
            co_await std::move(task);
        },
        "device supervisor", runtime::lcDevices);
}

QCoro::Task<void> DeviceManager::supervise(SensorSlot slot, core::Uuid token, std::optional<Drops> drops,
                                           std::stop_token stop)
{
    const Self self(this);
    while (current(self, slot, token) && !stop.stop_requested()) {
        if (drops) {
            std::exception_ptr reason;
            try {
                // A stream that simply ends counts as a drop without a reason, and an error thrown
                // by the stream becomes the reason. Cancellation is no drop and ends the
                // supervisor.
                if (auto element = co_await drops->next(stop))
                    reason = *element;
            } catch (const runtime::CancelledError &) {
                co_return;
            } catch (...) {
                reason = std::current_exception();
            }
            if (!current(self, slot, token) || stop.stop_requested())
                co_return;
            auto &record = m_slots.at(slot);
            cancel(record.rssi);
            cancel(record.batteryTask);
            record.battery.reset();
            record.droppedAt = m_clock.now();
            const auto *gatt = record.gatt();
            if (gatt)
                if (auto advertised = gatt->link->advertisedName())
                    record.advertisedName = std::move(advertised);
            logLine("drop " + slot.description() + " (" + record.name() + "): " +
                    (reason ? describe(reason) : std::string("no error")));
            if (gatt)
                gatt->driver->detach();
            // Must be in place by the time the lost timer fires, since lostTimerFired ignores a
            // slot in any other status.
            setStatus(slot, token, DeviceStatus::reconnecting);
        }
        auto task = reconnect(slot, token, stop);
        drops = co_await std::move(task);
        if (!drops)
            co_return;
    }
}

void DeviceManager::startLostTimer(SensorSlot slot, const core::Uuid &token)
{
    auto *record = find(slot);
    if (!record)
        return;
    cancel(record->lostTimer);
    const auto timer = core::Uuid::random();
    // Tells this timer from a later one: if it is replaced after its sleep has already ended, the
    // stop comes too late, and lostTimerFired rejects it by this id.
    record->lostTimerID = timer;
    std::stop_source handle;
    record->lostTimer = handle;
    runtime::detach(
        [self = Self(this), slot, token, timer, &clock = m_clock, after = m_timing.lostAfter,
         stop = handle.get_token()]() -> QCoro::Task<void> {
            try {
                co_await clock.sleep(after, stop);
            } catch (const runtime::CancelledError &) {
                co_return;
            }
            if (self)
                self->lostTimerFired(slot, token, timer);
        },
        "lost timer", runtime::lcDevices);
}

void DeviceManager::stopLostTimer(SensorSlot slot, const core::Uuid &token)
{
    if (!isCurrent(slot, token))
        return;
    auto &record = m_slots.at(slot);
    cancel(record.lostTimer);
    record.lostTimerID.reset();
    cancel(record.readopt);
}

// Reports the slot as lost, but reconnect is not stopped and goes on trying. A search by name runs
// beside those tries: a reconnection cancels the search, and a device found by the search replaces
// the assignment.
void DeviceManager::lostTimerFired(SensorSlot slot, const core::Uuid &token, const core::Uuid &timer)
{
    if (!isCurrent(slot, token))
        return;
    auto &record = m_slots.at(slot);
    if (!record.gatt() || record.lostTimerID != timer || record.status != DeviceStatus::reconnecting)
        return;
    const auto seconds = std::to_string(secondsSinceDrop(slot));
    // A search needs an earlier connection, a usable name and time left in the window, which runs
    // from the drop and not from now.
    const bool searchable = record.wasConnected && !readoptNames(record).empty() && record.droppedAt &&
                            m_clock.now() - *record.droppedAt < m_timing.readoptWindow;
    if (!searchable) {
        logLine("lost " + slot.description() + ": " + seconds + " s since the drop");
        setStatus(slot, token, DeviceStatus::lost);
        return;
    }
    logLine("lost " + slot.description() + ": " + seconds + " s since the drop, searching by name");
    setStatus(slot, token, DeviceStatus::lost, std::string(searchingDetail));
    cancel(record.readopt);
    std::stop_source handle;
    record.readopt = handle;
    runtime::detach(
        [self = Self(this), slot, token, deadline = *record.droppedAt + m_timing.readoptWindow,
         stop = handle.get_token()]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto task = self->readopt(slot, token, deadline, stop);
            co_await std::move(task);
        },
        "device re-adoption", runtime::lcDevices);
}

} // namespace taldo::ble
