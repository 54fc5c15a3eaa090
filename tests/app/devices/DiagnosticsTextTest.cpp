/*
 * Checks the diagnostics text built by static functions of DiagnosticsPanel from hand-made traces
 * and values, with no radio, model or running clock. The whole text has a raw section, one line
 * per trace, followed by the decoded values with their age. Times are offsets from a fixed
 * instant, which keeps intervals and ages exact.
 */
#include "app/screens/devices/DiagnosticsPanel.h"

#include "core/blecodec/BLEIdentifiers.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using ble::SensorKind;
using ble::SensorSlot;
using core::blecodec::BLECharacteristic;

const runtime::MonotonicTime t0{std::chrono::seconds(1000)};

// The span runs from the first packet to the last, so the interval shown is span / (count - 1): 3
// packets over 1 s give 0,5 s and 4 over 6 s give 2,0 s. A single packet has no interval.
ble::BleTrace entry(SensorSlot slot, const core::blecodec::BLEUUID &characteristic, std::int64_t count,
                    std::int64_t bytes, std::string hex, runtime::Duration span)
{
    ble::BleTrace e;
    e.slot = slot;
    e.characteristic = characteristic;
    e.count = count;
    e.bytes = bytes;
    e.hex = std::move(hex);
    e.firstAt = t0;
    e.at = t0 + span;
    return e;
}

// Answers for any heart-rate slot, yet the expected heart-rate line carries no name: only the
// advertisement line shows one.
std::optional<std::string> slotNames(SensorSlot slot)
{
    if (slot == SensorSlot::room_temp)
        return "GVH5075 Sim";
    if (slot.kind == SensorKind::heart_rate)
        return "Fenix Sim";
    return std::nullopt;
}

TEST(DiagnosticsText, TheWholeText)
{
    const std::vector<ble::BleTrace> trace{
        entry(SensorSlot::trainer, BLECharacteristic::indoorBikeData(), 1, 9, "44 02 86 01 b4 00 96 00 00", 0s),
        entry({SensorKind::heart_rate, 2}, BLECharacteristic::heartRateMeasurement(), 3, 2, "00 8c", 1s),
        entry(SensorSlot::room_temp, BLECharacteristic::advertisement(), 4, 8, "88 ec 00 03 42 40 58 00", 6s),
        entry(SensorSlot::room_temp, core::blecodec::BLEUUID(std::uint16_t{0x2A99}), 2, 2, "zz 1ff 0", 2s),
    };
    const runtime::MonotonicTime now = t0 + 10s;
    // The values cover the formatting edges: an age of 2340 ms shows as 2,3 s, a time 5 s ahead of
    // now counts as age 0,0, and -0.0 prints without its sign. The expected lines follow the slot
    // order, then the field name, with the unknown key last.
    const DiagnosticsPanel::Values values{
        {"heart_rate.hr_bpm", {72, now - 2340ms}},
        {"trainer.power_w", {72.5, now}},
        {"trainer.cadence_rpm", {90, now - 1s}},
        {"mystery.value", {1e-5, now}},
        {"power_2.power_w", {141, now + 5s}},
        {"room_temp.room_c", {21.3, now}},
        {"heart_rate_2.hr_bpm", {-0.0, now}},
    };
    EXPECT_EQ(DiagnosticsPanel::text(trace, values, now, slotNames),
              "Recibido (crudo):\n"
              "revavez · FTMS Indoor Bike · n=1 · 9 B · 44 02 86 01 b4 00 96 00 00\n"
              "frecuencia cardíaca 2 · Heart Rate · n=3 · 2 B · 00 8c · cada 0,5 s\n"
              "temperatura de la sala · difusión · 88 ec 00 03 42 40 58 00 · GVH5075 Sim · H5075 · cada 2,0 s\n"
              "temperatura de la sala · 2a99 · n=2 · 2 B · zz 1ff 0 · cada 2,0 s\n"
              "\n"
              "Leído por TALDO:\n"
              "trainer.cadence_rpm = 90,0 (hace 1,0 s)\n"
              "trainer.power_w = 72,5 (hace 0,0 s)\n"
              "heart_rate.hr_bpm = 72 (hace 2,3 s)\n"
              "heart_rate_2.hr_bpm = 0 (hace 0,0 s)\n"
              "power_2.power_w = 141 (hace 0,0 s)\n"
              "room_temp.room_c = 21,3 (hace 0,0 s)\n"
              "mystery.value = 1e-05 (hace 0,0 s)");
}

// Each empty section gets its own placeholder. An advertisement whose hex cannot be read is still
// printed as received, marked as unnamed and not recognised.
TEST(DiagnosticsText, NothingYetAndAdvertisementsThatDoNotDecode)
{
    EXPECT_EQ(DiagnosticsPanel::text({}, {}, t0, slotNames),
              "Recibido (crudo):\nnada todavía\n\nLeído por TALDO:\nnada todavía");
    auto ad = entry(SensorSlot::room_temp, BLECharacteristic::advertisement(), 1, 3, "01 02 zz", 0s);
    EXPECT_EQ(DiagnosticsPanel::rawLine(ad, std::nullopt),
              "temperatura de la sala · difusión · 01 02 zz · sin nombre · no reconocido");
}

// A key sorts by slot rank, then by field. The second heart-rate slot gives 102 and the third
// power slot 203, a step of 100 for each index above the first. An unknown or empty slot gets the
// largest rank and so sorts last; a key without a dot serves as both slot and field.
TEST(DiagnosticsText, Order)
{
    const std::pair<std::string, std::pair<std::int64_t, std::string>> cases[] = {
        {"trainer.power_w", {1, "power_w"}},
        {"heart_rate_2.hr_bpm", {102, "hr_bpm"}},
        {"power_3.cadence_rpm", {203, "cadence_rpm"}},
        {"room_temp.room_c", {501, "room_c"}},
        {"nobody.power_w", {INT64_MAX, "power_w"}},
        {"trainer", {1, "trainer"}},
        {".x", {INT64_MAX, "x"}},
        {"", {INT64_MAX, ""}},
    };
    for (const auto &[key, order] : cases)
        EXPECT_EQ(DiagnosticsPanel::order(key), order) << key;
}

} // namespace
} // namespace taldo::app::test
