#pragma once

#include "app/models/AppFixture.h"
#include "app/models/DevicesModel.h"
#include "app/models/RememberedDevicesStore.h"
#include "ble/DeviceManager.h"
#include "ble/RememberedDevices.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedTrainer.h"
#include "core/support/RecordCoding.h"
#include "store/Paths.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <mutex>

namespace taldo::app::test {

using namespace std::chrono_literals;

// A ride host that records the commands of the device settings.
class RecordingHost final : public RideHost {
public:
    bool hasCore() const override { return false; }
    bool isStarting() const override { return false; }
    void setPrimary(session::Metric metric, std::optional<ble::SensorSlot> slot) override
    {
        primaries.emplace_back(metric, slot);
    }
    void setRoomTemp(std::optional<double> celsius) override { roomTemps.push_back(celsius); }

    std::vector<std::pair<session::Metric, std::optional<ble::SensorSlot>>> primaries;
    std::vector<std::optional<double>> roomTemps;
};

// The simulated radio, noting every scan start and stop the manager asks for.
class RecordingCentral final : public ble::CentralLink {
public:
    RecordingCentral(std::shared_ptr<ble::SimulatedCentral> inner, std::shared_ptr<std::vector<std::string>> calls,
                     std::shared_ptr<std::mutex> mutex)
        : m_inner(std::move(inner)), m_calls(std::move(calls)), m_mutex(std::move(mutex))
    {
    }
    runtime::Channel<ble::CentralState> state() override { return m_inner->state(); }
    runtime::Channel<ble::DiscoveredPeripheral> scan(std::vector<core::blecodec::BLEUUID> services) override
    {
        note("scan");
        return m_inner->scan(std::move(services));
    }
    void stopScan() override
    {
        note("stop");
        m_inner->stopScan();
    }
    runtime::Channel<ble::Advertisement> advertisements(ble::ScanFilter filter) override
    {
        return m_inner->advertisements(std::move(filter));
    }
    std::shared_ptr<ble::PeripheralLink> peripheral(const core::Uuid &id) override { return m_inner->peripheral(id); }
    std::vector<std::shared_ptr<ble::PeripheralLink>> retrieve(const std::vector<core::Uuid> &ids) override
    {
        return m_inner->retrieve(ids);
    }

private:
    void note(std::string call)
    {
        const std::lock_guard lock(*m_mutex);
        m_calls->push_back(std::move(call));
    }
    std::shared_ptr<ble::SimulatedCentral> m_inner;
    std::shared_ptr<std::vector<std::string>> m_calls;
    std::shared_ptr<std::mutex> m_mutex;
};

// An app model over the guest's partition whose radio is a simulated central
// holding a spin-down trainer, two heart-rate straps and a power meter; the
// device manager runs on its own thread and every wait on the ManualClock.
class DevicesFixture : public AppFixture {
protected:
    DevicesFixture()
    {
        const core::blecodec::MachineFeature features{{"power", "cadence"},
                                                       {"power", "resistance", "simulation", "spin_down"}};
        trainer = std::make_shared<ble::SimulatedTrainer>(*clock, "Trainer One", features,
                                                          core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
        strap = std::make_shared<ble::SimulatedHeartRate>(*clock, "Strap A");
        strap2 = std::make_shared<ble::SimulatedHeartRate>(*clock, "Strap B");
        meter = std::make_shared<ble::SimulatedPowerMeter>(*clock, "Meter", "Maker", "Model");
        central = std::make_shared<ble::SimulatedCentral>(*clock);
        for (const auto &p : std::vector<std::shared_ptr<ble::SimulatedPeripheral>>{trainer, strap, strap2, meter})
            central->add(p);
        radio = [this](QThread *, runtime::Clock &) -> std::shared_ptr<ble::CentralLink> {
            return std::make_shared<RecordingCentral>(central, scanCalls, scanMutex);
        };
    }
    ~DevicesFixture() override
    {
        RememberedDevicesStore::shared().setReader(std::nullopt);
        stopFeed();
        // The feed may be between two awaits on the model when it is stopped:
        // the app model's end waits for it, so the model it writes outlives it.
        model.reset();
        devices.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

    AppModel &app()
    {
        if (!model) {
            model = std::make_unique<AppModel>(env(), rideHost);
            runtime::syncWait(model->start());
        }
        return *model;
    }

    // The devices model fed by the app model's device manager.
    DevicesModel &fed()
    {
        AppModel &a = app();
        devices = std::make_unique<DevicesModel>();
        feed.emplace();
        runtime::detach(devices->run(a, feed->get_token()), "devices feed", runtime::lcDevices);
        // The radio's state is followed once the stored preferences are loaded.
        settle([&] { return devices->central() == ble::CentralState::poweredOn; });
        return *devices;
    }
    void stopFeed()
    {
        if (feed)
            feed->request_stop();
        feed.reset();
        if (model)
            clock->advance(0s);
    }

    // Everything the device thread and the database had queued has run, and
    // what they sent back too.
    void roundTrip()
    {
        ble::DeviceManager *manager = app().devices();
        for (int i = 0; i < 3; ++i) {
            auto call = runtime::callOn(manager, [] {});
            runtime::syncWait(std::move(call));
            if (app().settings()) {
                auto reading = app().settings()->get<int>("none", 0);
                runtime::syncWait(std::move(reading));
                auto riding = app().rides()->active();
                runtime::syncWait(std::move(riding));
            }
            clock->advance(0s);
        }
    }

    // Moves virtual time in small steps until `done` holds.
    void settle(const std::function<bool()> &done)
    {
        for (int i = 0; i < 300 && !done(); ++i) {
            clock->advance(100ms);
            roundTrip();
        }
        EXPECT_TRUE(done());
    }

    template <class T>
    T run(QCoro::Task<T> task)
    {
        return runtime::syncWait(std::move(task));
    }

    void assign(const std::shared_ptr<ble::SimulatedPeripheral> &device, ble::SensorSlot slot)
    {
        ble::DeviceManager *manager = app().devices();
        const core::Uuid id = device->id();
        auto assigning = runtime::callOn(manager, [manager, id, slot] { return manager->assign(id, slot); });
        runtime::syncWait(std::move(assigning));
        settle([&] { return manager->status(slot) == ble::DeviceStatus::connected; });
    }

    // The stored text of a setting row of the guest's partition, read with SQLite.
    std::optional<std::string> row(const std::string &key) const
    {
        SQLite::Database db(store::Paths::database("guest").string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT value FROM setting WHERE key = ?");
        query.bind(1, key);
        if (!query.executeStep())
            return std::nullopt;
        const SQLite::Column value = query.getColumn(0);
        return std::string(static_cast<const char *>(value.getBlob()), std::size_t(value.getBytes()));
    }
    void put(const std::string &key, const std::string &json)
    {
        auto writing = app().settings()->set(key, core::json::parse(json));
        runtime::syncWait(std::move(writing));
    }

    std::vector<std::string> calls() const
    {
        const std::lock_guard lock(*scanMutex);
        return *scanCalls;
    }

    std::string entry(const std::shared_ptr<ble::SimulatedPeripheral> &device, const std::string &slot) const
    {
        return R"({"id":")" + device->id().toString() + R"(","name":")" + device->name() + R"(","slot":")" + slot +
               R"(","lastSeen":0,"transport":"gatt"})";
    }

    std::shared_ptr<ble::SimulatedTrainer> trainer;
    std::shared_ptr<ble::SimulatedHeartRate> strap;
    std::shared_ptr<ble::SimulatedHeartRate> strap2;
    std::shared_ptr<ble::SimulatedPowerMeter> meter;
    std::shared_ptr<ble::SimulatedCentral> central;
    std::shared_ptr<std::vector<std::string>> scanCalls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::mutex> scanMutex = std::make_shared<std::mutex>();
    RecordingHost rideHost;
    std::unique_ptr<DevicesModel> devices;
    std::optional<std::stop_source> feed;
};

} // namespace taldo::app::test
