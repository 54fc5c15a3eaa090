/*
 * Runs the heart rate, power and cadence drivers, and the helpers for device information, battery
 * and service checks, against simulated peripherals. Attaching gives a driver's capabilities or
 * throws a BLE error; after that, packets emitted by the peripheral come out of the event hub as
 * telemetry or battery events. takeEvents() drains the channel, so each check sees only what came
 * since the last one. The fixture owns drivers and devices and destroys the drivers first.
 */
#include "ble/drivers/CadenceDriver.h"
#include "ble/drivers/DriverFrame.h"
#include "ble/drivers/HeartRateDriver.h"
#include "ble/drivers/PowerDriver.h"

#include "DriverFixture.h"
#include "ble/sim/SimulatedCadenceSensor.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using drivertest::Bytes;
using Push = SimulatedPeripheral::Push;

struct SensorDriversTest : drivertest::DriverFixture {
    // An error from the driver's attach comes out of syncWait as an exception, which the
    // bleErrorOf checks depend on.
    template <typename Driver, typename... Args>
    Capabilities attach(Driver &driver, const std::shared_ptr<PeripheralLink> &link)
    {
        return runtime::syncWait(driver.attach(link, {}));
    }
    // Hands back the same pointer with its concrete type, so a test can create, connect and keep a
    // device in one expression.
    template <typename Device>
    std::shared_ptr<Device> connected(std::shared_ptr<Device> device)
    {
        runtime::syncWait(device->connect({}));
        return device;
    }
};

TEST_F(SensorDriversTest, HeartRateStrap)
{
    auto strap = connected(makeDevice<SimulatedHeartRate>(clock, "HR"));
    // Set before attaching and not changed afterwards, so the single battery event expected below
    // stems from the attach.
    strap->setBattery(80);
    auto &driver = makeDriver<HeartRateDriver>(SensorSlot::heart_rate, sink, clock);
    const auto capabilities = attach(driver, strap);
    EXPECT_TRUE(capabilities.heartRate);
    EXPECT_FALSE(capabilities.power || capabilities.cadence || capabilities.erg);
    EXPECT_EQ(capabilities.model, "Simulated HR");
    strap->emitReading(0);
    strap->emitReading(300);
    // With two RR intervals: one event, the rate only.
    strap->emitRaw(BLEService::heartRate(), BLECharacteristic::heartRateMeasurement(),
                   {0x10, 0x48, 0x00, 0x04, 0x10, 0x04});
    strap->emitRaw(BLEService::heartRate(), BLECharacteristic::heartRateMeasurement(), {});
    // Follows an empty packet, to show that undecodable data is skipped and does not end the loop.
    strap->emitReading(61);
    const auto events = takeEvents();
    EXPECT_EQ(only<DeviceEvent::Battery>(events), (std::vector<DeviceEvent::Battery>{{SensorSlot::heart_rate, 80}}));
    // A rate of 0 and the empty packet give no value. 300 needs the 16-bit form of the rate, and
    // 72 is the byte 0x48 behind the flags 0x10, which announce the RR intervals.
    EXPECT_EQ(values(events, SensorField::hr_bpm), (std::vector<double>{300, 72, 61}));

    auto bare = this->bare();
    // The service is there but holds only another characteristic, so the error has to name the
    // characteristic and not the service.
    bare->setValue(std::nullopt, BLEService::heartRate(), BLEUUID(0x2A38));
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(driver, bare); }),
              BLEError::missingCharacteristic(BLECharacteristic::heartRateMeasurement()));
}

TEST_F(SensorDriversTest, PowerMeter)
{
    auto meter = connected(makeDevice<SimulatedPowerMeter>(clock, "PM", "Maker", "Model"));
    auto &driver = makeDriver<PowerDriver>(SensorSlot::power, sink, clock, 3s);
    const auto capabilities = attach(driver, meter);
    EXPECT_TRUE(capabilities.power);
    // Attaching does not promise cadence. That the meter sends crank data shows only with the
    // first packet that has it, through the crank report.
    EXPECT_FALSE(capabilities.cadence);
    EXPECT_EQ(capabilities.manufacturer, "Maker");
    // Packets without crank data first: onCrankCadence waits for the first one with it.
    meter->emitRaw(BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(), {0x00, 0x00, 0xFB, 0xFF});
    // The comma expression moves time by zero between two looks, so a report that comes late is
    // caught too. The packet above carries 0xFFFB, which is -5 W as a signed value and appears as
    // 0 in the list below.
    EXPECT_TRUE(crankReports.empty() && (clock.advance(0s), crankReports.empty()));
    meter->emitReading(250, 10, 1024);
    meter->emitReading(250, 11, 2048);
    // Longer than the 3 s given to the driver, so the unchanged counters in the next packet mean a
    // standing crank and give 0. The first crank packet gave no cadence and the second 60: one
    // turn in 1024 ticks, a second.
    clock.advance(4s);
    meter->emitReading(240, 11, 2048);
    const auto events = takeEvents();
    EXPECT_EQ(values(events, SensorField::power_w), (std::vector<double>{0, 250, 250, 240}));
    EXPECT_EQ(values(events, SensorField::cadence_rpm), (std::vector<double>{60, 0}));
    // Three packets carried crank data, but the report is made once.
    EXPECT_EQ(crankReports, (std::vector<SensorSlot>{SensorSlot::power}));
}

TEST_F(SensorDriversTest, CadenceSensorPrefersACompleteCscService)
{
    struct Row {
        std::string name;
        bool csc;
        bool cscMeasurement;
        bool power;
        bool powerMeasurement;
        // The characteristic the driver should subscribe to; empty where attaching must fail.
        std::optional<BLEUUID> followed;
    };
    const Row rows[] = {
        {"CSC and Cycling Power", true, true, true, true, BLECharacteristic::cscMeasurement()},
        {"CSC without its measurement", true, false, true, true, BLECharacteristic::cyclingPowerMeasurement()},
        {"Cycling Power without its measurement", false, false, true, false, std::nullopt},
        {"neither", false, false, false, false, std::nullopt},
    };
    for (const auto &row : rows) {
        auto device = bare();
        // Setting a value creates the service around it. Using a different characteristic UUID
        // gives a service that is present but lacks its measurement.
        if (row.csc)
            device->setValue(std::nullopt, BLEService::cyclingSpeedCadence(),
                             row.cscMeasurement ? BLECharacteristic::cscMeasurement() : BLEUUID(0x2A5C), Push::notify);
        if (row.power)
            device->setValue(std::nullopt, BLEService::cyclingPower(),
                             row.powerMeasurement ? BLECharacteristic::cyclingPowerMeasurement() : BLEUUID(0x2A65),
                             Push::notify);
        auto &driver = makeDriver<CadenceDriver>(SensorSlot::cadence, sink, clock, 3s);
        if (!row.followed) {
            // Both failing rows name the CSC service, even the one where Cycling Power exists
            // without its measurement.
            EXPECT_EQ(drivertest::bleErrorOf([&] { attach(driver, device); }),
                      BLEError::missingService(BLEService::cyclingSpeedCadence()))
                << row.name;
            continue;
        }
        const auto capabilities = attach(driver, device);
        EXPECT_TRUE(capabilities.cadence) << row.name;
        const bool viaPower = *row.followed == BLECharacteristic::cyclingPowerMeasurement();
        // Power is offered just when Cycling Power is the service followed, while cadence is
        // offered on either path.
        EXPECT_EQ(capabilities.power, viaPower) << row.name;
        const auto &service = viaPower ? BLEService::cyclingPower() : BLEService::cyclingSpeedCadence();
        EXPECT_EQ(device->subscriberCount(service, *row.followed), 1) << row.name;
    }
}

TEST_F(SensorDriversTest, CadenceSensorLoopAndReattach)
{
    auto sensor = connected(makeDevice<SimulatedCadenceSensor>(clock, "CAD"));
    auto &driver = makeDriver<CadenceDriver>(SensorSlot::cadence, sink, clock, 3s);
    attach(driver, sensor);
    // Attaching again must replace the first loop. Two loops would count as two subscribers.
    attach(driver, sensor);
    // Gives the replaced loop a chance to end before subscribers are counted.
    clock.advance(0s);
    EXPECT_EQ(sensor->subscriberCount(BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement()), 1);
    sensor->emitReading(10, 1024);
    sensor->emitReading(11, 2048);
    EXPECT_EQ(values(takeEvents(), SensorField::cadence_rpm), (std::vector<double>{60}));
    driver.detach();
    // One more turn in 1024 ticks would give 60 again if the driver were still listening.
    sensor->emitReading(12, 3072);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(SensorDriversTest, DeviceInformationIsTrimmedText)
{
    struct Row {
        std::string name;
        Bytes manufacturer;
        std::optional<std::string> expected;
    };
    // Trimming removes spaces, the newline and the zero bytes at the end, and text with nothing
    // left counts as absent. The byte 0xFF is not valid UTF-8 and becomes U+FFFD, written EF BF
    // BD. The last literal is split because a hex escape would otherwise take in the B that
    // follows.
    const Row rows[] = {
        {"padded", {' ', ' ', 'A', 'c', 'm', 'e', ' ', 'C', 'o', '\n', 0, 0}, "Acme Co"},
        {"only spaces", {' ', ' ', ' '}, std::nullopt},
        {"bad bytes", {'A', 0xFF, 'B'}, "A\xEF\xBF\xBD" "B"},
    };
    for (const auto &row : rows) {
        auto device = bare();
        device->setValue(row.manufacturer, BLEService::deviceInformation(), BLECharacteristic::manufacturerName());
        const auto services = runtime::syncWait(device->discoverServices({}, {}));
        const auto info = runtime::syncWait(readDeviceInformation(*device, services, {}));
        EXPECT_EQ(info.manufacturer, row.expected) << row.name;
        EXPECT_EQ(info.model, std::nullopt) << row.name;
    }
    auto without = bare();
    // With no services to read from, the result is an empty DeviceInformation and not an error.
    EXPECT_EQ(runtime::syncWait(readDeviceInformation(*without, {}, {})), DeviceInformation{});
}

TEST_F(SensorDriversTest, BatteryWatch)
{
    // Gives a handle for the running watch, or an empty one when the device has no battery level
    // to follow.
    const auto watch = [this](const std::shared_ptr<SimulatedPeripheral> &device) {
        const auto services = runtime::syncWait(device->discoverServices({}, {}));
        return runtime::syncWait(watchBattery(*device, services, SensorSlot::power, sink, {}));
    };
    auto none = bare();
    EXPECT_FALSE(watch(none));
    auto levelless = bare();
    // A battery service with a different characteristic counts the same as no battery service.
    levelless->setValue(Bytes{50}, BLEService::battery(), BLEUUID(0x2A1A));
    EXPECT_FALSE(watch(levelless));
    EXPECT_TRUE(takeEvents().empty());

    auto unreadable = bare();
    // Without a value the first read fails, while the notify property still allows a subscription.
    unreadable->setValue(std::nullopt, BLEService::battery(), BLECharacteristic::batteryLevel(), Push::notify);
    auto task = watch(unreadable);
    ASSERT_TRUE(task);
    EXPECT_TRUE(takeEvents().empty());
    // A failed first read still leaves the notifications followed; 101 % is no level.
    unreadable->emitBattery(101);
    unreadable->emitBattery(40);
    EXPECT_EQ(only<DeviceEvent::Battery>(takeEvents()), (std::vector<DeviceEvent::Battery>{{SensorSlot::power, 40}}));
    // Stopping through the handle ends the watch, so the valid level of 30 sent next is not
    // published.
    task->request_stop();
    unreadable->emitBattery(30);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(SensorDriversTest, RequireChecksTheServiceAndItsCharacteristic)
{
    auto device = bare();
    // This one table serves both checks: Cycling Power is missing as a whole, while the heart rate
    // service exists without its measurement.
    device->setValue(std::nullopt, BLEService::heartRate(), BLEUUID(0x2A38));
    EXPECT_EQ(drivertest::bleErrorOf([&] {
                  runtime::syncWait(require(*device, BLEService::cyclingPower(),
                                            BLECharacteristic::cyclingPowerMeasurement(), {}));
              }),
              BLEError::missingService(BLEService::cyclingPower()));
    EXPECT_EQ(drivertest::bleErrorOf([&] {
                  runtime::syncWait(require(*device, BLEService::heartRate(),
                                            BLECharacteristic::heartRateMeasurement(), {}));
              }),
              BLEError::missingCharacteristic(BLECharacteristic::heartRateMeasurement()));
}

} // namespace
} // namespace taldo::ble
