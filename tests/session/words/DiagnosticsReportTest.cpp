/*
 * Checks a plain-text diagnostics report made of a header, an optional adapter list and a block
 * per device with its recent packets. Small builders supply devices and packet traces, which go to
 * one text function together with the versions, the report time and a zone name. The full report
 * is compared with stored files in two time zones; smaller cases spell out the expected text, so a
 * changed space or line break fails them too.
 */
#include "support/TestPaths.h"
#include "session/DiagnosticsReport.h"

#include "ble/SensorSlot.h"
#include "core/blecodec/BLEIdentifiers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace taldo::session {
namespace {

using ble::BlePacket;
using ble::BleTrace;
using ble::SensorKind;
using ble::SensorSlot;
using core::blecodec::BLECharacteristic;
using Device = DiagnosticsReport::Device;

// 2024-07-15 08:30:05.250 UTC: summer time in Madrid (UTC+2).
const double reportUnix = 1721032205.25;

std::string golden(const std::string &name)
{
    // Binary mode keeps line endings as stored, since the comparison is exact.
    std::ifstream in(taldo::test::fixturePath("session/" + std::string(name)), std::ios::binary);
    // EXPECT is used because ASSERT needs a function returning void. A missing file gives empty
    // text, so the caller's comparison fails as well.
    EXPECT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

BlePacket packet(double unixSeconds, std::string hex, std::string read)
{
    return {std::move(hex), {}, core::Instant::fromUnixSeconds(unixSeconds), std::move(read)};
}

// Count and bytes are passed apart from the packets, so a trace can claim 240 packets while
// holding two.
BleTrace trace(SensorSlot slot, const core::blecodec::BLEUUID &characteristic, std::int64_t count, std::int64_t bytes,
               std::vector<BlePacket> packets)
{
    BleTrace t;
    t.slot = slot;
    t.characteristic = characteristic;
    t.count = count;
    t.bytes = bytes;
    t.packets = std::move(packets);
    return t;
}

std::vector<Device> devices()
{
    ble::Capabilities trainer;
    trainer.erg = trainer.resistance = trainer.simulation = trainer.spinDown = trainer.power = true;
    trainer.quirks = {"resistance_uint8", "b_quirk"};
    ble::Capabilities meter;
    meter.power = meter.cadence = true;
    return {
        Device{"Revavez", "Rodillo Z", "Fabricante", "Modelo 2", DiagnosticsReport::capabilitiesText(trainer),
               "undeclared", core::blecodec::HiddenField{4, 0.25}, core::blecodec::FixedGear::make(50, 14)},
        Device{"Potenciómetro 2", "Pedales", std::nullopt, "P2", DiagnosticsReport::capabilitiesText(meter)},
    };
}

std::vector<BleTrace> traces()
{
    // Packet times start two seconds before the report, at 08:30:03.250 UTC. The traces are not
    // grouped by sensor kind order, and the second heart-rate sensor has no entry in devices().
    const double t = reportUnix - 2;
    return {
        trace(SensorSlot(SensorKind::heart_rate, 2), BLECharacteristic::heartRateMeasurement(), 1, 2,
              {packet(t + 0.5, "00 8c", "FC 140 ppm")}),
        trace(SensorSlot::trainer, BLECharacteristic::machineStatus(), 1, 1, {packet(t + 0.004, "04", "arrancada")}),
        trace(SensorSlot::trainer, BLECharacteristic::indoorBikeData(), 240, 10,
              {packet(t, "44 02 5a 0b b4 00 c8 00 00 00", "vel 29,06 km/h · cad 90 rpm · pot 200 W"),
               packet(t + 0.999, "44 02 5a 0b b4 00 c9 00 00 00", "vel 29,06 km/h · cad 90 rpm · pot 201 W")}),
    };
}

TEST(DiagnosticsReport, GoldenReportInTwoZones)
{
    const auto at = core::Instant::fromUnixSeconds(reportUnix);
    EXPECT_EQ(DiagnosticsReport::text("1.4.0 (12)", "Debian 12", at, devices(), traces(), "Europe/Madrid"),
              golden("diagnostics-madrid.txt"));
    // Kolkata is 5 h 30 min ahead of UTC, so 08:30:05 becomes 14:00:05; this covers an offset that
    // is not in whole hours.
    EXPECT_EQ(DiagnosticsReport::text("1.4.0 (12)", "Debian 12", at, devices(), traces(), "Asia/Kolkata"),
              golden("diagnostics-kolkata.txt"));
}

TEST(DiagnosticsReport, HeaderAloneAndUnknownZone)
{
    const auto at = core::Instant::fromUnixSeconds(reportUnix);
    EXPECT_EQ(DiagnosticsReport::text("1.0", "6.1", at, {}, {}, "Europe/Madrid"),
              "TALDO Zidezed 1.0 · Linux 6.1 · 2024-07-15 10:30:05");
    // An unknown zone falls back to UTC instead of failing, so the hour goes from 10 to 8.
    EXPECT_EQ(DiagnosticsReport::text("1.0", "6.1", at, {}, {}, "Nowhere/Else"),
              "TALDO Zidezed 1.0 · Linux 6.1 · 2024-07-15 08:30:05");
    EXPECT_EQ(DiagnosticsReport::text("1.0", "6.1", at, {}, {}, ""),
              "TALDO Zidezed 1.0 · Linux 6.1 · 2024-07-15 08:30:05");
    // A millisecond held as a double keeps its value.
    const auto exact = core::Instant::fromUnixMilliseconds(1721032205001);
    // Doubles of this size are 2^-22 s apart, so a fraction of .001 is held as about .000999927.
    // Cutting it to milliseconds would print .000; it has to be rounded. The trace has no device
    // here, and its block is headed by the slot's label alone.
    const std::vector<BleTrace> one{trace(SensorSlot::power, BLECharacteristic::cyclingPowerMeasurement(), 1, 4,
                                          {packet(exact.unixSeconds(), "00 00", "r")})};
    EXPECT_EQ(DiagnosticsReport::text("1.0", "6.1", exact, {}, one, "UTC"),
              "TALDO Zidezed 1.0 · Linux 6.1 · 2024-07-15 08:30:05\n\nPotenciómetro\n\nCycling Power · n=1 · 4 B\n"
              "08:30:05.001  00 00  → r");
}

TEST(DiagnosticsReport, DeviceBlocks)
{
    const auto at = core::Instant::fromUnixSeconds(0);
    // Traces find their device by label: these two share one, so the same trace is printed under
    // both. The first has neither maker nor model and loses that line, while the second shows its
    // maker there. A learned field at offset -1 prints as bytes -1–0, the offset and the byte
    // after it.
    const std::vector<Device> twins{Device{"Revavez", "A", std::nullopt, std::nullopt, "—"},
                                    Device{"Revavez", "B", "Solo fabricante", std::nullopt, "ninguna", "none",
                                           core::blecodec::HiddenField{-1, 2.0}}};
    const std::vector<BleTrace> one{trace(SensorSlot::trainer, BLECharacteristic::indoorBikeData(), 3, 10,
                                          {packet(0.5, "44", "x")})};
    const auto block = "Revavez · A\ncapacidades: —\n\nFTMS Indoor Bike · n=3 · 10 B\n00:00:00.500  44  → x";
    EXPECT_EQ(DiagnosticsReport::text("a", "b", at, twins, one, "UTC"),
              std::string("TALDO Zidezed a · Linux b · 1970-01-01 00:00:00\n\n") + block +
                  "\n\nRevavez · B\nmodelo: Solo fabricante\ncapacidades: ninguna\nruta de cadencia: none\n"
                  "campo aprendido: bytes -1–0 × 2\n\nFTMS Indoor Bike · n=3 · 10 B\n00:00:00.500  44  → x");
}

// With a second adapter the report says which one is in use and how the
// others are; with a single one it says nothing of adapters.
TEST(DiagnosticsReport, AdaptersWhenThereIsMoreThanOne)
{
    const auto at = core::Instant::fromUnixSeconds(0);
    // The two flags say whether the adapter is powered and whether it is in use, in that order.
    const ble::RadioAdapter builtIn{"/org/bluez/hci0", "00:01:02:03:04:05", false, false};
    const ble::RadioAdapter dongle{"/org/bluez/hci1", "00:01:02:03:04:06", true, true};
    const ble::RadioAdapter spare{"/org/bluez/hci2", "00:01:02:03:04:07", true, false};
    const std::string header = "TALDO Zidezed a · Linux b · 1970-01-01 00:00:00";
    // The adapter in use comes first although it is second in the list; the others follow in list
    // order with their power state.
    EXPECT_EQ(DiagnosticsReport::text("a", "b", at, {}, {}, "UTC", {builtIn, dongle, spare}),
              header + "\n\nadaptador en uso: /org/bluez/hci1 · 00:01:02:03:04:06\n"
                       "otro adaptador: /org/bluez/hci0 · 00:01:02:03:04:05 · apagado\n"
                       "otro adaptador: /org/bluez/hci2 · 00:01:02:03:04:07 · encendido");
    EXPECT_EQ(DiagnosticsReport::text("a", "b", at, {}, {}, "UTC", {dongle}), header);
    const std::vector<Device> one{Device{"Revavez", "A", std::nullopt, std::nullopt, "—"}};
    // Adapters go between the header and the devices. A device without traces gets a line saying
    // so instead of an empty block.
    EXPECT_EQ(DiagnosticsReport::text("a", "b", at, one, {}, "UTC", {builtIn, dongle}),
              header + "\n\nadaptador en uso: /org/bluez/hci1 · 00:01:02:03:04:06\n"
                       "otro adaptador: /org/bluez/hci0 · 00:01:02:03:04:05 · apagado\n\n"
                       "Revavez · A\ncapacidades: —\nsin paquetes todavía");
}

TEST(DiagnosticsReport, CapabilitiesText)
{
    // An absent value gives a dash and a present one with nothing set gives "ninguna", which keeps
    // unknown apart from none.
    EXPECT_EQ(DiagnosticsReport::capabilitiesText(std::nullopt), "—");
    ble::Capabilities none;
    EXPECT_EQ(DiagnosticsReport::capabilitiesText(none), "ninguna");
    ble::Capabilities quirks;
    // Quirks come out sorted and separated by spaces, with no comma in front when nothing else is
    // set.
    quirks.quirks = {"z", "a b"};
    EXPECT_EQ(DiagnosticsReport::capabilitiesText(quirks), "quirks a b z");
    ble::Capabilities all;
    all.erg = all.resistance = all.simulation = all.spinDown = all.cadence = all.power = all.heartRate = true;
    EXPECT_EQ(DiagnosticsReport::capabilitiesText(all),
              "ERG, resistencia, simulación, spin down, cadencia, potencia, FC");
}

} // namespace
} // namespace taldo::session
