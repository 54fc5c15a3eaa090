/*
 * Checks the short Spanish line that PacketReader makes of a raw Bluetooth packet, and the name it
 * gives each characteristic. A table pairs a characteristic and a payload in hex with the expected
 * line; hex() turns the text into bytes before read() is called.
 */
#include "ble/PacketReader.h"

#include "core/blecodec/Hex.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEUUID;
using core::blecodec::test::hex;

TEST(PacketReader, CharacteristicNames)
{
    // Characteristics without a display name of their own show their short UUID in lower case.
    EXPECT_EQ(PacketReader::characteristicName(BLECharacteristic::batteryLevel()), "2a19");
    EXPECT_EQ(PacketReader::characteristicName(BLECharacteristic::modelNumber()), "2a24");
    EXPECT_EQ(PacketReader::characteristicName(BLECharacteristic::advertisement()), "difusión");
    EXPECT_EQ(PacketReader::characteristicName(BLECharacteristic::indoorBikeData()), "FTMS Indoor Bike");
    EXPECT_EQ(PacketReader::characteristicName(BLECharacteristic::coreBodyTemperature()), "CORE");
    // Written in upper case here to show that an unknown 128-bit UUID is shown in lower case, just
    // as description() gives it.
    const BLEUUID vendor("6E40FFF0-B5A3-F393-E0A9-E50E24DCCA9E");
    EXPECT_EQ(PacketReader::characteristicName(vendor), "6e40fff0-b5a3-f393-e0a9-e50e24dcca9e");
    EXPECT_EQ(PacketReader::characteristicName(vendor), vendor.description());
}

TEST(PacketReader, Lines)
{
    struct Case {
        const BLEUUID &characteristic;
        // Bytes in the order they travel, multi-byte values with the low byte first. It is also
        // printed when a row fails.
        const char *payload;
        // A dash stands for a value that is absent or out of range, or for a packet with nothing
        // to show. "ilegible" means the packet ends before the fields it must hold.
        const char *line;
    };
    // In the first row, flags 0x0044 announce cadence and power, and a clear bit 0 means speed is
    // present: 0x0BB8 = 3000 is 30,0 km/h, 0x00B4 = 180 half turns is 90 rpm, 0x00FA is 250 W.
    // Flags 0x45 set bit 0, so the speed is gone. In the crank row, balance 0x65 = 101 half
    // percents is 50,5 %. Resistance 0x78 = 120 tenths is 12, while a battery of 0x78 = 120
    // exceeds 100 % and gives a dash. A control point packet is rendered only as a complete
    // response starting with 80.
    const Case cases[] = {
        {BLECharacteristic::indoorBikeData(), "44 00 B8 0B B4 00 FA 00", "vel 30,0 km/h · pot 250 W · cad 90 rpm"},
        {BLECharacteristic::indoorBikeData(), "45 00 B4 00 FA 00", "vel — · pot 250 W · cad 90 rpm"},
        {BLECharacteristic::indoorBikeData(), "01 00", "vel — · pot — · cad —"},
        // Nine declared bytes in a 14-byte packet: words at 10 and 12, the odd byte at 9 skipped.
        {BLECharacteristic::indoorBikeData(), "14 00 B8 0B B4 00 10 00 00 FF 0A 00 0C 01",
         "vel 30,0 km/h · pot — · cad 90 rpm · sin declarar 10:10 12:268"},
        {BLECharacteristic::indoorBikeData(), "44 00 B8 0B B4 00 FA 00 07", "vel 30,0 km/h · pot 250 W · cad 90 rpm"},
        {BLECharacteristic::indoorBikeData(), "44 00 B8 0B B4", "ilegible"},
        {BLECharacteristic::cyclingPowerMeasurement(), "21 00 B4 00 65 D2 04 88 13",
         "pot 180 W · bal 50,5 % · biela 1234 rev · t 5000"},
        {BLECharacteristic::cyclingPowerMeasurement(), "01 00 B4 00 64", "pot 180 W · bal 50 % · sin biela"},
        {BLECharacteristic::cyclingPowerMeasurement(), "00 00 B4 00", "pot 180 W · sin biela"},
        {BLECharacteristic::cyclingPowerMeasurement(), "00 00 B4", "ilegible"},
        {BLECharacteristic::cscMeasurement(), "02 4D 00 00 08", "biela 77 rev · t 2048"},
        {BLECharacteristic::cscMeasurement(), "01 0A 00 00 00 00 04", "rueda 10 rev · t 1024"},
        {BLECharacteristic::cscMeasurement(), "00", "sin rueda ni biela"},
        {BLECharacteristic::cscMeasurement(), "", "ilegible"},
        {BLECharacteristic::heartRateMeasurement(), "10 48 00 04", "fc 72 ppm · rr 1"},
        {BLECharacteristic::heartRateMeasurement(), "00 48", "fc 72 ppm"},
        {BLECharacteristic::heartRateMeasurement(), "", "ilegible"},
        {BLECharacteristic::controlPoint(), "80 05 01", "op 05 potencia objetivo: éxito"},
        {BLECharacteristic::controlPoint(), "80 0A 02", "op 0a: no soportado"},
        {BLECharacteristic::controlPoint(), "80 00 09", "op 00 solicitar control: desconocido"},
        {BLECharacteristic::controlPoint(), "80 05", "—"},
        {BLECharacteristic::controlPoint(), "05 64 00", "—"},
        {BLECharacteristic::machineStatus(), "07 78", "estado: resistencia objetivo 12"},
        {BLECharacteristic::machineStatus(), "FF", "estado: control perdido"},
        {BLECharacteristic::machineStatus(), "08 C8 00", "estado: potencia objetivo 200 W"},
        {BLECharacteristic::machineStatus(), "14 02", "estado: spin down success"},
        {BLECharacteristic::machineStatus(), "20", "estado: op 20"},
        {BLECharacteristic::machineStatus(), "", "ilegible"},
        {BLECharacteristic::batteryLevel(), "57", "bat 87 %"},
        {BLECharacteristic::batteryLevel(), "78", "bat —"},
        {BLECharacteristic::modelNumber(), "41 42", "—"},
        {BLECharacteristic::coreBodyTemperature(), "00 01 02", "—"},
        {BLECharacteristic::temperature(), "00 01", "—"},
        {BLECharacteristic::advertisement(), "01 88 EC 00", "—"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PacketReader::read(c.characteristic, hex(c.payload)), c.line) << c.payload;
}

} // namespace
} // namespace taldo::ble
