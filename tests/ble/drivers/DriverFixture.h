#pragma once

// What the driver tests share: virtual time, the event hub with one
// subscriber, a sink that counts crank reports, tasks watched while time
// moves, and a tear-down that lets every loop end before the clock goes.

#include "ble/sim/SimFixture.h"

#include "ble/DeviceEvent.h"
#include "ble/EventHub.h"
#include "ble/EventSink.h"
#include "ble/drivers/SensorDriver.h"
#include "ble/sim/SimulatedPeripheral.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace taldo::ble {
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
} // namespace taldo::ble

namespace taldo::ble::drivertest {

using simtest::bleErrorIn;
using simtest::bleErrorOf;
using simtest::Bytes;
using simtest::drain;
using simtest::SimFixture;

// A task started now and looked at later, while the test moves time.
template <typename T>
class Launched {
public:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };

    explicit Launched(QCoro::Task<T> task)
    {
        runtime::detach(
            [task = std::move(task), state = m_state]() mutable -> QCoro::Task<void> {
                try {
                    state->value.emplace(co_await std::move(task));
                } catch (...) {
                    state->error = std::current_exception();
                }
                state->done = true;
            },
            "test task");
    }

    bool done() const
    {
        runtime::runPending();
        return m_state->done;
    }
    // The value; fails the test when the task has not ended with one.
    T value() const
    {
        EXPECT_TRUE(done()) << "the task has not ended";
        EXPECT_FALSE(m_state->error) << "the task failed";
        return m_state->value.value();
    }
    std::exception_ptr error() const { return m_state->error; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template <typename T>
Launched<T> launch(QCoro::Task<T> task)
{
    return Launched<T>(std::move(task));
}

struct DriverFixture : SimFixture {
    std::shared_ptr<EventHub> hub = std::make_shared<EventHub>();
    runtime::Channel<DeviceEvent> events = hub->subscribe(4096);
    std::vector<SensorSlot> crankReports;
    EventSink sink{hub, nullptr, [this](const SensorSlot &slot) { crankReports.push_back(slot); }};

    // Destroyed in this order at tear-down, each followed by what that leaves to run.
    std::vector<std::unique_ptr<SensorDriver>> drivers;
    std::vector<std::shared_ptr<SimulatedPeripheral>> devices;

    void TearDown() override
    {
        drivers.clear();
        runtime::runPending();
        devices.clear();
        runtime::runPending();
    }

    template <typename Driver, typename... Args>
    Driver &makeDriver(Args &&...args)
    {
        auto driver = std::make_unique<Driver>(std::forward<Args>(args)...);
        auto &out = *driver;
        drivers.push_back(std::move(driver));
        return out;
    }
    template <typename Device, typename... Args>
    std::shared_ptr<Device> makeDevice(Args &&...args)
    {
        auto device = std::make_shared<Device>(std::forward<Args>(args)...);
        devices.push_back(device);
        return device;
    }
    // A bare peripheral, connected, to build a GATT table on.
    std::shared_ptr<SimulatedPeripheral> bare(std::optional<std::string> manufacturer = std::nullopt,
                                              std::optional<std::string> model = std::nullopt)
    {
        auto device = makeDevice<SimulatedPeripheral>(clock, core::Uuid::random(), "Device", manufacturer, model);
        runtime::syncWait(device->connect({}));
        return device;
    }

    std::vector<DeviceEvent> takeEvents() { return drain(events).items; }
    // The values of the telemetry events of `field`, in order.
    static std::vector<double> values(const std::vector<DeviceEvent> &list, SensorField field)
    {
        std::vector<double> out;
        for (const auto &event : list)
            if (const auto *t = event.as<DeviceEvent::Telemetry>(); t && t->field == field)
                out.push_back(t->value);
        return out;
    }
    static std::vector<SensorField> fields(const std::vector<DeviceEvent> &list)
    {
        std::vector<SensorField> out;
        for (const auto &event : list)
            if (const auto *t = event.as<DeviceEvent::Telemetry>())
                out.push_back(t->field);
        return out;
    }
    template <typename Case>
    static std::vector<Case> only(const std::vector<DeviceEvent> &list)
    {
        std::vector<Case> out;
        for (const auto &event : list)
            if (const auto *c = event.as<Case>())
                out.push_back(*c);
        return out;
    }
};

} // namespace taldo::ble::drivertest
