/*
 * Runs sensor scans and waits for the radio to come on. Kinds other than room_temp go straight to
 * the central's scan by service; for room_temp, startScan opens an unfiltered advertisement
 * stream, and a detached reader passes on what roomCandidate accepts. m_roomScans holds a stop
 * handle per room scan, through which stopScan ends them.
 */
#include "ble/DeviceManager.h"

#include "ble/Timeout.h"
#include "core/blecodec/Govee.h"
#include "runtime/Errors.h"
#include "runtime/Executor.h"
#include "runtime/Tasks.h"

#include <array>

namespace taldo::ble {

using core::blecodec::BLEService;
using core::blecodec::GoveeReading;

namespace {

// Case-sensitive and tied to the start of the name: "GV5x" passes, "xGV5" does not.
bool looksLikeGovee(const std::optional<std::string> &name)
{
    static constexpr std::array<std::string_view, 3> prefixes{"GVH5", "GV5", "Govee_"};
    if (!name)
        return false;
    for (const auto prefix : prefixes)
        if (name->starts_with(prefix))
            return true;
    return false;
}

// Reads the room scan's advertisements until the scan is stopped or the
// central ends them, passing on every candidate.
QCoro::Task<void> readRoomScan(runtime::Channel<Advertisement> advertisements,
                               runtime::Sender<DiscoveredPeripheral> results, std::stop_token stop)
{
    try {
        while (auto advertisement = co_await advertisements.next(stop))
            if (auto candidate = DeviceManager::roomCandidate(*advertisement))
                results.send(std::move(*candidate));
    } catch (const runtime::CancelledError &) {
    }
    // Reached at the end of the stream and after a stop alike, so the consumer sees its channel
    // finish.
    results.finish();
}

// The first verdict of the radio's state stream: on, or off for good.
QCoro::Task<bool> poweredOn(runtime::Channel<CentralState> &states, std::stop_token stop)
{
    // unknown is passed over and the first other state decides: unknown, unknown, poweredOn gives
    // true. A stream that ends undecided gives false.
    while (auto state = co_await states.next(stop)) {
        if (*state == CentralState::poweredOn)
            co_return true;
        if (*state != CentralState::unknown)
            co_return false;
    }
    co_return false;
}

} // namespace

runtime::Channel<DiscoveredPeripheral> DeviceManager::startScan(SensorKind kind)
{
    Q_ASSERT(runtime::isOnHome(this));
    if (kind != SensorKind::room_temp)
        return m_central->scan(scanServices(kind));

    auto advertisements = m_central->advertisements(ScanFilter::all());
    // Every thermometer around advertises again and again: a consumer that
    // stops reading keeps only the newest candidates.
    auto [sender, results] = runtime::Channel<DiscoveredPeripheral>::make(runtime::Buffering::newest(roomScanBuffer));
    const auto scan = core::Uuid::random();
    std::stop_source handle;
    m_roomScans.emplace(scan, handle);
    // The erase goes through later: made directly in this callback, it could change m_roomScans
    // while stopScan is walking it.
    sender.onTermination([handle, scan, anchor = std::weak_ptr<Anchor>(m_anchor)]() mutable {
        handle.request_stop();
        later(anchor, [scan](DeviceManager &m) { m.m_roomScans.erase(scan); });
    });
    runtime::detach(readRoomScan(std::move(advertisements), std::move(sender), handle.get_token()), "room scan",
                    runtime::lcDevices);
    return std::move(results);
}

void DeviceManager::stopScan()
{
    Q_ASSERT(runtime::isOnHome(this));
    for (auto &[scan, handle] : m_roomScans)
        handle.request_stop();
    m_roomScans.clear();
    m_central->stopScan();
}

std::optional<DiscoveredPeripheral> DeviceManager::roomCandidate(const Advertisement &advertisement)
{
    const auto &label = advertisement.localName ? advertisement.localName : advertisement.name;
    std::optional<GoveeReading> reading;
    if (advertisement.manufacturerData) {
        std::optional<std::string_view> labelView;
        if (label)
            labelView = *label;
        reading = GoveeReading::parse(*advertisement.manufacturerData, labelView);
    }
    const auto &services = advertisement.services;
    // One sign is enough. Both names are tested because the label hides the name when a local name
    // exists: local name "Kitchen" with name "GV5x" still passes.
    const bool candidate = services.contains(BLEService::environmentalSensing()) ||
                           services.contains(BLEService::healthThermometer()) || reading.has_value() ||
                           looksLikeGovee(label) || looksLikeGovee(advertisement.name);
    if (!candidate)
        return std::nullopt;
    return DiscoveredPeripheral{advertisement.id,       advertisement.name,
                                advertisement.rssi,     advertisement.services,
                                advertisement.manufacturerData, std::move(reading)};
}

// Has no time limit and passes over every state but poweredOn, so a radio that is off now can
// still give true later. waitForPoweredOn instead gives up after connectTimeout, or at the first
// state that is neither on nor unknown.
QCoro::Task<bool> DeviceManager::untilPoweredOn(std::stop_token stop)
{
    auto states = m_central->state();
    try {
        while (auto state = co_await states.next(stop))
            if (*state == CentralState::poweredOn)
                co_return true;
    } catch (const runtime::CancelledError &) {
    }
    co_return false;
}

QCoro::Task<bool> DeviceManager::waitForPoweredOn(std::stop_token stop)
{
    auto states = m_central->state();
    auto task = ble::withTimeout(
        m_clock, m_timing.connectTimeout, [&states](std::stop_token s) { return poweredOn(states, s); },
        std::move(stop));
    // A timeout or a stop ends as false, the same answer as for a radio that is off.
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace taldo::ble
