#pragma once

// What the device manager's tests share: the simulated central behind a thin
// decorator that can make connects fail, hold RSSI reads and hide
// peripherals from peripheral(id); a manager over it in virtual time; its
// events as short texts; and the "devices" log lines.

#include "ble/drivers/DriverFixture.h"

#include "support/LogCapture.h"
#include "ble/BLEError.h"
#include "ble/DeviceManager.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedGovee.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "runtime/Completion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace taldo::ble::managertest {

using namespace std::chrono_literals;

// An operation of the manager started now and looked at while the test moves time.
class Started {
public:
    explicit Started(QCoro::Task<void> task)
    {
        runtime::detach(
            [task = std::move(task), done = m_done]() mutable -> QCoro::Task<void> {
                co_await std::move(task);
                *done = true;
            },
            "test operation");
    }
    bool done() const
    {
        runtime::runPending();
        return *m_done;
    }

private:
    std::shared_ptr<bool> m_done = std::make_shared<bool>(false);
};

// Forwards everything to the simulated link, but connects fail at once
// while `failConnects` is set, and while `hold` is set the answers of RSSI
// and characteristic reads are held back, as if still on their way, until
// release().
class FaultyLink final : public PeripheralLink {
public:
    explicit FaultyLink(std::shared_ptr<PeripheralLink> base) : m_base(std::move(base)) {}

    bool failConnects = false;
    bool hold = false;
    int heldAnswers = 0;
    void release()
    {
        hold = false;
        std::exchange(m_gate, {}).complete();
    }

    core::Uuid id() const override { return m_base->id(); }
    std::string name() const override { return m_base->name(); }
    std::optional<std::string> advertisedName() const override { return m_base->advertisedName(); }
    QCoro::Task<void> connect(std::stop_token stop) override
    {
        if (failConnects)
            throw BLEError::unreachable();
        co_await m_base->connect(stop);
    }
    QCoro::Task<void> disconnect(std::stop_token stop) override { return m_base->disconnect(stop); }
    QCoro::Task<std::set<BLEUUID>> discoverServices(std::vector<BLEUUID> services, std::stop_token stop) override
    {
        return m_base->discoverServices(std::move(services), stop);
    }
    QCoro::Task<std::set<BLEUUID>> characteristics(BLEUUID service, std::stop_token stop) override
    {
        return m_base->characteristics(std::move(service), stop);
    }
    QCoro::Task<std::vector<std::uint8_t>> read(BLEUUID service, BLEUUID characteristic,
                                                std::stop_token stop) override
    {
        auto value = co_await m_base->read(std::move(service), std::move(characteristic), stop);
        co_await held();
        co_return value;
    }
    QCoro::Task<void> write(BLEUUID service, BLEUUID characteristic, std::vector<std::uint8_t> data,
                            bool withResponse) override
    {
        return m_base->write(std::move(service), std::move(characteristic), std::move(data), withResponse);
    }
    QCoro::Task<runtime::Channel<Notification>> notifications(BLEUUID service, BLEUUID characteristic,
                                                              std::stop_token stop) override
    {
        return m_base->notifications(std::move(service), std::move(characteristic), stop);
    }
    runtime::Channel<std::exception_ptr> disconnected() override { return m_base->disconnected(); }
    QCoro::Task<std::int64_t> readRSSI() override
    {
        const auto value = co_await m_base->readRSSI();
        co_await held();
        co_return value;
    }

private:
    QCoro::Task<void> held()
    {
        if (!hold)
            co_return;
        ++heldAnswers;
        const auto gate = m_gate;
        co_await gate.wait();
    }

    std::shared_ptr<PeripheralLink> m_base;
    runtime::Completion<void> m_gate;
};

class FaultyCentral final : public CentralLink {
public:
    explicit FaultyCentral(std::shared_ptr<SimulatedCentral> base) : m_base(std::move(base)) {}

    // Peripherals that peripheral(id) does not know; retrieve(ids) still finds them.
    std::set<core::Uuid> retrieveOnly;

    std::shared_ptr<FaultyLink> link(const core::Uuid &id)
    {
        if (auto it = m_links.find(id); it != m_links.end())
            return it->second;
        auto base = m_base->peripheral(id);
        if (!base)
            return nullptr;
        return m_links[id] = std::make_shared<FaultyLink>(base);
    }

    runtime::Channel<CentralState> state() override { return m_base->state(); }
    runtime::Channel<DiscoveredPeripheral> scan(std::vector<BLEUUID> services) override
    {
        return m_base->scan(std::move(services));
    }
    void stopScan() override { m_base->stopScan(); }
    runtime::Channel<Advertisement> advertisements(ScanFilter filter) override
    {
        return m_base->advertisements(std::move(filter));
    }
    std::shared_ptr<PeripheralLink> peripheral(const core::Uuid &id) override
    {
        return retrieveOnly.contains(id) ? nullptr : link(id);
    }
    std::vector<std::shared_ptr<PeripheralLink>> retrieve(const std::vector<core::Uuid> &ids) override
    {
        std::vector<std::shared_ptr<PeripheralLink>> out;
        for (const auto &id : ids)
            if (auto found = link(id))
                out.push_back(found);
        return out;
    }

private:
    std::shared_ptr<SimulatedCentral> m_base;
    std::map<core::Uuid, std::shared_ptr<FaultyLink>> m_links;
};

// A short text per event, telemetry left out: "heart_rate connected
// readoptado", "capabilities trainer", "rssi power -55", "unassigned power", ...
std::string describe(const DeviceEvent &event);

const core::blecodec::MachineFeature kTrainerFeatures{{"power", "cadence"},
                                                      {"power", "resistance", "simulation", "spin_down"}};

struct ManagerFixture : simtest::SimFixture {
    test::LogCapture log;
    std::shared_ptr<SimulatedCentral> sim = std::make_shared<SimulatedCentral>(clock);
    std::shared_ptr<FaultyCentral> central = std::make_shared<FaultyCentral>(sim);
    std::vector<std::shared_ptr<SimulatedPeripheral>> devices;
    std::unique_ptr<DeviceManager> manager = makeManager();
    runtime::Channel<DeviceEvent> events = manager->subscribe();
    runtime::Duration elapsed{};

    std::unique_ptr<DeviceManager> makeManager(DeviceManager::Timing timing = {})
    {
        return std::make_unique<DeviceManager>(central, timing, clock);
    }

    // Removes every slot and lets everything they left end before the
    // manager, the devices and the clock go.
    void TearDown() override
    {
        if (manager) {
            for (const auto slot : manager->assigned())
                runtime::syncWait(manager->remove(slot));
            manager->stopScan();
        }
        runtime::runPending();
        manager.reset();
        runtime::runPending();
        devices.clear();
        central.reset();
        sim.reset();
        runtime::runPending();
    }

    template <typename Device, typename... Args>
    std::shared_ptr<Device> add(Args &&...args)
    {
        auto device = std::make_shared<Device>(clock, std::forward<Args>(args)...);
        sim->add(device);
        devices.push_back(device);
        return device;
    }
    std::shared_ptr<SimulatedHeartRate> strap(std::string name = "Strap") { return add<SimulatedHeartRate>(name); }
    std::shared_ptr<SimulatedTrainer> trainer(std::string name = "Trainer", bool resistanceWide = true)
    {
        return add<SimulatedTrainer>(name, kTrainerFeatures, core::blecodec::ValueRange{0, 2000, 1}, resistanceWide,
                                     false, false);
    }

    // An assignment that ends without virtual time passing.
    void assign(const std::shared_ptr<SimulatedPeripheral> &device, SensorSlot slot)
    {
        runtime::syncWait(manager->assign(device->id(), slot));
    }
    // Moves virtual time to `time` after the test began.
    void at(runtime::Duration time)
    {
        ASSERT_GE(time, elapsed) << "time only moves forward";
        clock.advance(time - elapsed);
        elapsed = time;
    }

    std::vector<DeviceEvent> takeEvents() { return simtest::drain(events).items; }
    // The events published since the last look, as texts, telemetry left out.
    std::vector<std::string> took()
    {
        std::vector<std::string> out;
        for (const auto &event : takeEvents())
            if (!event.is<DeviceEvent::Telemetry>())
                out.push_back(describe(event));
        return out;
    }
    // Only the status, unassigned and replaced events among them.
    std::vector<std::string> statuses()
    {
        std::vector<std::string> out;
        for (const auto &event : takeEvents())
            if (event.is<DeviceEvent::Status>() || event.is<DeviceEvent::Unassigned>() ||
                event.is<DeviceEvent::Replaced>())
                out.push_back(describe(event));
        return out;
    }
    // The "devices" lines logged since the last look (debug lines left out).
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        const auto entries = log.entries();
        for (std::size_t i = m_seenLines; i < entries.size(); ++i)
            if (entries[i].category == "devices" && entries[i].type != QtDebugMsg)
                out.push_back(entries[i].message);
        m_seenLines = entries.size();
        return out;
    }

private:
    std::size_t m_seenLines = 0;
};

} // namespace taldo::ble::managertest
