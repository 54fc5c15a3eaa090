/*
 * Checks that simulated sensors turn plain readings into the right bytes, by comparing exact
 * packets and feeding many of them back through the matching codec. A test builds a sensor on the
 * fixture's clock, attaches to it, subscribes, emits a reading and looks at the payload. The Govee
 * sensor takes another path: it has no services, so its readings travel as manufacturer data in
 * advertisements heard through a simulated central. Numbers too large for their field are clamped,
 * while the non-finite ones tried here throw.
 */
#include "SimFixture.h"
#include "ble/sim/SimulatedCadenceSensor.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedCore.h"
#include "ble/sim/SimulatedGovee.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedPowerMeter.h"
#include "ble/sim/SimulatedRoomSensor.h"
#include "core/blecodec/CSC.h"
#include "core/blecodec/CyclingPower.h"
#include "core/blecodec/Govee.h"
#include "core/blecodec/HeartRate.h"
#include "core/blecodec/Temperature.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

namespace taldo::ble {
namespace {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using simtest::bleErrorOf;
using simtest::Bytes;

struct SimulatedSensorsTest : simtest::SimFixture
{
    // The payloads one call of `send` gives on the sensor's one characteristic.
    template <typename Sensor, typename Send>
    Bytes sent(Sensor &sensor, const BLEUUID &service, const BLEUUID &characteristic, Send send)
    {
        // Subscribes before sending, because a payload is not kept for those who subscribe later.
        // EXPECT_EQ records a wrong count but does not stop the function, so the empty result
        // keeps got[0] from being read when nothing arrived.
        auto stream = subscribe(sensor, service, characteristic);
        send();
        const auto got = payloads(stream);
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Bytes{} : got[0];
    }
    static std::string information(SimulatedPeripheral &sensor, const BLEUUID &characteristic)
    {
        const auto bytes =
            runtime::syncWait(sensor.read(BLEService::deviceInformation(), characteristic, {}));
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(SimulatedSensorsTest, HeartRateStrap)
{
    auto strap = std::make_shared<SimulatedHeartRate>(clock, "HR");
    attach(*strap);
    EXPECT_EQ(information(*strap, BLECharacteristic::modelNumber()), "Simulated HR");
    const auto &hr = BLEService::heartRate();
    const auto &hrm = BLECharacteristic::heartRateMeasurement();
    // The first byte tells how wide the rate is. Up to 255 it is 0x00 and one byte follows; 300
    // needs 0x01 and two bytes, low byte first: 0x2C + 256 * 0x01 = 300. A negative rate becomes
    // 0.
    struct Row
    {
        std::int64_t bpm;
        Bytes packet;
        std::int64_t read;
    };
    for (const auto &row : {Row{72, {0x00, 0x48}, 72}, Row{300, {0x01, 0x2C, 0x01}, 300},
                            Row{-3, {0x00, 0x00}, 0}, Row{255, {0x00, 0xFF}, 255}}) {
        const auto packet = sent(*strap, hr, hrm, [&] { strap->emitReading(row.bpm); });
        EXPECT_EQ(packet, row.packet) << row.bpm;
        EXPECT_EQ(core::blecodec::HeartRate::parse(packet)->bpm, row.read) << row.bpm;
    }
}

TEST_F(SimulatedSensorsTest, PowerMeterAndCadenceSensorCarryTheCallersCrankCounters)
{
    auto meter = std::make_shared<SimulatedPowerMeter>(clock, "PM", "Acme", "P1");
    attach(*meter);
    EXPECT_EQ(information(*meter, BLECharacteristic::manufacturerName()), "Acme");
    // The meter sends the caller's counters unchanged. After two flag bytes come 250 (0x00FA), 10
    // (0x000A) and 5000 (0x1388), each with its low byte first.
    const auto power = sent(*meter, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
                            [&] { meter->emitReading(250, 10, 5000); });
    EXPECT_EQ(power, (Bytes{0x20, 0x00, 0xFA, 0x00, 0x0A, 0x00, 0x88, 0x13}));
    EXPECT_EQ(core::blecodec::CyclingPower::parseMeasurement(power),
              (core::blecodec::PowerMeasurement{250, 10, 5000}));
    const auto clamped =
        sent(*meter, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
             [&] { meter->emitReading(-40000, 0, 0); });
    EXPECT_EQ(core::blecodec::CyclingPower::parseMeasurement(clamped)->power_w, -32768);

    // Built without a manufacturer and model, the meter has no device information service.
    auto bare = std::make_shared<SimulatedPowerMeter>(clock, "PM2");
    EXPECT_EQ(bare->serviceIDs(), std::set<BLEUUID>{BLEService::cyclingPower()});

    auto cadence = std::make_shared<SimulatedCadenceSensor>(clock, "CAD");
    attach(*cadence);
    EXPECT_EQ(information(*cadence, BLECharacteristic::modelNumber()), "Simulated Cadence");
    const auto crank = sent(*cadence, BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement(),
                            [&] { cadence->emitReading(65535, 1024); });
    EXPECT_EQ(crank, (Bytes{0x02, 0xFF, 0xFF, 0x00, 0x04}));
    EXPECT_EQ(core::blecodec::CSC::parse(crank), (core::blecodec::CSCMeasurement{{}, {}, 65535, 1024}));
}

TEST_F(SimulatedSensorsTest, CoreSensor)
{
    auto sensor = std::make_shared<SimulatedCore>(clock, "CORE");
    attach(*sensor);
    EXPECT_EQ(information(*sensor, BLECharacteristic::manufacturerName()), "greenTEG");
    EXPECT_EQ(information(*sensor, BLECharacteristic::modelNumber()), "Simulated CORE");
    const auto &service = BLEService::coreTemperature();
    const auto &characteristic = BLECharacteristic::coreBodyTemperature();
    // Temperatures go out in hundredths and the index in tenths, low byte first: 37.8 becomes 3780
    // (0x0EC4), 34.2 becomes 3420 (0x0D5C) and 2.1 becomes 21 (0x15).
    const auto full = sent(*sensor, service, characteristic, [&] { sensor->emitReading(37.8, 34.2, 2.1); });
    EXPECT_EQ(full, (Bytes{0x21, 0xC4, 0x0E, 0x5C, 0x0D, 0x15}));
    const auto read = core::blecodec::CoreMeasurement::parse(full);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->core_c, 37.8);
    EXPECT_EQ(read->skin_c, 34.2);
    EXPECT_EQ(read->hsi, 2.1);
    // The core temperature has a fixed place in the packet, so a missing one is sent as 0x7FFF,
    // which the codec reads as no value. Missing skin and index values are left out and their
    // flags stay clear.
    const auto empty = sent(*sensor, service, characteristic,
                            [&] { sensor->emitReading(std::nullopt, std::nullopt, std::nullopt); });
    EXPECT_EQ(empty, (Bytes{0x00, 0xFF, 0x7F}));
    EXPECT_EQ(core::blecodec::CoreMeasurement::parse(empty)->core_c, std::nullopt);
    const auto skinOnly =
        sent(*sensor, service, characteristic, [&] { sensor->emitReading(36.0, 33.5, 30.0); });
    EXPECT_EQ(skinOnly, (Bytes{0x21, 0x10, 0x0E, 0x16, 0x0D, 0xFF})); // the index is clamped to a byte
    EXPECT_THROW(sensor->emitReading(std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt),
                 std::invalid_argument);
}

TEST_F(SimulatedSensorsTest, RoomSensorThatDoesNotNotifyIsPolled)
{
    auto room = std::make_shared<SimulatedRoomSensor>(clock, "Room", false);
    attach(*room);
    const auto &service = BLEService::environmentalSensing();
    const auto &temperature = BLECharacteristic::temperature();
    const auto readNow = [&] { return runtime::syncWait(room->read(service, temperature, {})); };
    // The characteristic is declared but holds no value until the first emitReading, so this read
    // fails. It is not counted either: reads() is 1 after the next one.
    EXPECT_EQ(bleErrorOf(readNow), BLEError::missingCharacteristic(temperature));
    room->emitReading(21.5);
    EXPECT_EQ(readNow(), (Bytes{0x66, 0x08}));
    EXPECT_EQ(room->reads(), 1);
    EXPECT_EQ(core::blecodec::EnvironmentalTemperature::parse(readNow())->temp_c, 21.5);
    EXPECT_EQ(room->reads(), 2);
    EXPECT_EQ(bleErrorOf([&] { runtime::syncWait(room->notifications(service, temperature, {})); }),
              BLEError::missingCharacteristic(temperature));

    auto notifying = std::make_shared<SimulatedRoomSensor>(clock, "Room 2", true);
    attach(*notifying);
    // -400 in hundredths is -40000, which is clamped to -32768 (0x8000) and sent low byte first.
    EXPECT_EQ(sent(*notifying, service, temperature, [&] { notifying->emitReading(-400); }),
              (Bytes{0x00, 0x80}));
    EXPECT_EQ(notifying->reads(), 0);
}

TEST_F(SimulatedSensorsTest, GoveeManufacturerData)
{
    struct Row
    {
        double tempC;
        double humidity;
        std::int64_t battery;
        Bytes data;
        double readC;
    };
    // Bytes 3 to 5 hold one number, high byte first: tenths of a degree times 1000 plus tenths of
    // a percent. 21.3 and 44 give 213 * 1000 + 440 = 213440 = 0x0341C0. A negative temperature
    // sets the top bit: 50 * 1000 + 500 = 50500 = 0x00C544 becomes 0x80C544. -0.04 rounds to zero
    // tenths but still sets that bit, and reads back as 0.0.
    const Row rows[] = {
        {21.3, 44, 88, {0x88, 0xEC, 0x00, 0x03, 0x41, 0xC0, 0x58, 0x00}, 21.3},
        {-5.0, 50, 300, {0x88, 0xEC, 0x00, 0x80, 0xC5, 0x44, 0x7F, 0x00}, -5.0},
        {-0.04, 50, -1, {0x88, 0xEC, 0x00, 0x80, 0x01, 0xF4, 0x00, 0x00}, 0.0},
    };
    for (const auto &row : rows) {
        const auto data = SimulatedGovee::h5075(row.tempC, row.humidity, row.battery);
        EXPECT_EQ(data, row.data) << row.tempC;
        const auto reading = core::blecodec::GoveeReading::parse(data, "GVH5075 Sim");
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->temp_c, row.readC);
        EXPECT_EQ(reading->humidity_pct, row.humidity);
        // Compared with the byte sent and not with row.battery, because the level is clamped on
        // the way: 300 goes out as 0x7F and -1 as 0.
        EXPECT_EQ(reading->battery_pct, row.data[6]);
    }
    EXPECT_THROW(SimulatedGovee::h5075(std::numeric_limits<double>::quiet_NaN(), 50, 80),
                 std::invalid_argument);
}

TEST_F(SimulatedSensorsTest, GoveeAdvertisesThroughItsCentral)
{
    auto govee = std::make_shared<SimulatedGovee>(clock, "GVH5075 Sim");
    EXPECT_TRUE(govee->serviceIDs().empty());
    // Not yet added: only kept, and carried by the first advertisement.
    govee->emitReading(21.3, 44, 88);
    auto central = std::make_shared<SimulatedCentral>(clock);
    // Opened before add, so that the advertisement sent on adding is heard too. That one carries
    // the reading kept from before; the emitReading after add causes the second.
    auto adverts = central->advertisements(ScanFilter::all());
    central->add(govee);
    govee->emitReading(22.0, 40, 87);
    const auto heard = simtest::drain(adverts).items;
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].manufacturerData, SimulatedGovee::h5075(21.3, 44, 88));
    EXPECT_EQ(heard[1].manufacturerData, SimulatedGovee::h5075(22.0, 40, 87));
    EXPECT_EQ(heard[1].name, "GVH5075 Sim");
    EXPECT_EQ(heard[1].localName, "GVH5075 Sim");
    EXPECT_TRUE(heard[1].services.empty());
    EXPECT_EQ(heard[1].rssi, -55);
    const auto reading = core::blecodec::GoveeReading::parse(*heard[1].manufacturerData, heard[1].localName);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->temp_c, 22.0);

    // Connecting works, but there is nothing to find.
    attach(*govee);
    EXPECT_TRUE(runtime::syncWait(govee->discoverServices({}, {})).empty());
}

} // namespace
} // namespace taldo::ble
