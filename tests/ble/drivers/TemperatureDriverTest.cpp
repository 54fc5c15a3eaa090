/*
 * Checks how one driver type turns body and room temperature packets into telemetry, with the slot
 * it is built for deciding which service it looks for first. Each test attaches a driver to a
 * simulated device, pushes or stores readings, and drains the published events from the fixture.
 * Time comes from a manual clock, so polling happens only when a test advances it. Draining
 * empties the queue, so a check sees only what came after the previous one.
 */
#include "ble/drivers/TemperatureDriver.h"

#include "DriverFixture.h"
#include "ble/sim/SimulatedCore.h"
#include "ble/sim/SimulatedRoomSensor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using drivertest::Bytes;
using Push = SimulatedPeripheral::Push;

// A Health Thermometer measurement of `celsius`, as an IEEE-11073 FLOAT in hundredths.
Bytes thermometer(std::int32_t hundredths)
{
    // Masking keeps the low 24 bits of a negative value's two's complement. The mantissa goes out
    // low byte first, followed by exponent 0xFE, which is -2: 3710 is 0x0E7E, sent as 7E 0E 00 FE
    // and read back as 37.10.
    const auto m = static_cast<std::uint32_t>(hundredths) & 0xFFFFFF;
    return {0x00, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m >> 8), static_cast<std::uint8_t>(m >> 16),
            0xFE};
}

struct TemperatureDriverTest : drivertest::DriverFixture {
    TemperatureDriver &core = makeDriver<TemperatureDriver>(SensorSlot::core_temp, sink, clock, 10s);
    TemperatureDriver &room = makeDriver<TemperatureDriver>(SensorSlot::room_temp, sink, clock, 10s);

    Capabilities attach(TemperatureDriver &driver, const std::shared_ptr<PeripheralLink> &link)
    {
        return runtime::syncWait(driver.attach(link, {}));
    }
    void addThermometer(SimulatedPeripheral &device)
    {
        device.setValue(std::nullopt, BLEService::healthThermometer(), BLECharacteristic::temperatureMeasurement(),
                        Push::indicate);
    }
};

TEST_F(TemperatureDriverTest, CoreSensorPublishesCoreSkinAndHeatStrain)
{
    auto sensor = makeDevice<SimulatedCore>(clock, "CORE");
    runtime::syncWait(sensor->connect({}));
    const auto capabilities = attach(core, sensor);
    Capabilities noFlags;
    noFlags.manufacturer = capabilities.manufacturer;
    noFlags.model = capabilities.model;
    EXPECT_EQ(capabilities, noFlags);
    const auto at = clock.now();
    sensor->emitReading(37.5, 33.2, 2.5);
    // Without a core temperature this reading yields skin alone: the 3.0 given for heat strain
    // must not show up among the fields.
    sensor->emitReading(std::nullopt, 33.0, 3.0);
    const auto events = takeEvents();
    EXPECT_EQ(fields(events), (std::vector<SensorField>{SensorField::core_c, SensorField::skin_c, SensorField::hsi,
                                                        SensorField::skin_c}));
    for (const auto &event : events)
        EXPECT_EQ(event.as<DeviceEvent::Telemetry>()->at, at);
}

TEST_F(TemperatureDriverTest, ThermometersServeWhereTheFirstChoiceIsMissing)
{
    auto body = bare();
    // The core service is there but its characteristic is set with no value, so the driver has to
    // go on to the thermometer.
    body->setValue(std::nullopt, BLEService::coreTemperature(), BLEUUID(0x2101));
    addThermometer(*body);
    attach(core, body);
    body->emitRaw(BLEService::healthThermometer(), BLECharacteristic::temperatureMeasurement(), thermometer(3710));
    EXPECT_EQ(values(takeEvents(), SensorField::core_c), (std::vector<double>{37.1}));

    auto roomThermometer = bare();
    addThermometer(*roomThermometer);
    attach(room, roomThermometer);
    roomThermometer->emitRaw(BLEService::healthThermometer(), BLECharacteristic::temperatureMeasurement(),
                             thermometer(2150));
    EXPECT_EQ(values(takeEvents(), SensorField::room_c), (std::vector<double>{21.5}));

    // With neither service present, the error names the first choice and not the thermometer.
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(core, bare()); }),
              BLEError::missingService(BLEService::coreTemperature()));
    EXPECT_EQ(drivertest::bleErrorOf([&] { attach(room, bare()); }),
              BLEError::missingService(BLEService::environmentalSensing()));
}

TEST_F(TemperatureDriverTest, ARoomSensorThatRefusesNotificationsIsPolledEveryTenSeconds)
{
    auto sensor = makeDevice<SimulatedRoomSensor>(clock, "Room", false);
    sensor->emitReading(21.0);
    runtime::syncWait(sensor->connect({}));
    attach(room, sensor);
    EXPECT_EQ(sensor->reads(), 1);
    EXPECT_EQ(values(takeEvents(), SensorField::room_c), (std::vector<double>{21.0}));
    sensor->emitReading(22.5);
    clock.advance(9999ms);
    // The attach itself made the first read, so the next is due a full 10 s later and 1 ms short
    // of that is too early.
    EXPECT_EQ(sensor->reads(), 1);
    clock.advance(1ms);
    EXPECT_EQ(sensor->reads(), 2);
    EXPECT_EQ(values(takeEvents(), SensorField::room_c), (std::vector<double>{22.5}));
    // A failed read is tried again after the pause.
    sensor->simulateDrop();
    clock.advance(10s);
    EXPECT_EQ(sensor->reads(), 2);
    sensor->setReachable(true);
    // The driver is not attached again: its polling loop has to survive the drop and read once the
    // link and its tables are back.
    runtime::syncWait(sensor->connect({}));
    runtime::syncWait(sensor->discoverServices({}, {}));
    runtime::syncWait(sensor->characteristics(BLEService::environmentalSensing(), {}));
    clock.advance(10s);
    EXPECT_EQ(sensor->reads(), 3);
    room.detach();
    clock.advance(60s);
    EXPECT_EQ(sensor->reads(), 3);
}

TEST_F(TemperatureDriverTest, ANotifyingRoomSensor)
{
    auto sensor = makeDevice<SimulatedRoomSensor>(clock, "Room", true);
    runtime::syncWait(sensor->connect({}));
    attach(room, sensor);
    sensor->emitReading(19.25);
    // 0x8000, low byte first, is the standard's marker for an unknown temperature. It must publish
    // nothing rather than -327.68.
    sensor->emitRaw(BLEService::environmentalSensing(), BLECharacteristic::temperature(), {0x00, 0x80});
    EXPECT_EQ(values(takeEvents(), SensorField::room_c), (std::vector<double>{19.25}));
    EXPECT_EQ(sensor->reads(), 0);
}

} // namespace
} // namespace taldo::ble
