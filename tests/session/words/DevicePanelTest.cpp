/*
 * Checks the wording and decisions behind a sensor panel: which rows it shows, which sensor leads
 * a metric, how readings and connection states read in Spanish, and how typed gear and temperature
 * are parsed. The functions are called on the class with plain values, the current time included,
 * so age limits can be tested exactly at their edges. The tests share two constant slots and no
 * changing state, so their order does not matter.
 */
#include "session/DevicePanel.h"

#include "../arbitration/Instants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::session {
namespace {

using ble::CadenceRoute;
using ble::DeviceStatus;
using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using ble::Transport;
using testing::at;
using Gear = DevicePanel::GearInput;
using Room = DevicePanel::RoomTempInput;

// Slots count from 1 within a kind, and SensorSlot::power is the first; the number shows in labels
// from 2 on.
const SensorSlot power2{SensorKind::power, 2};
const SensorSlot power3{SensorKind::power, 3};

TEST(DevicePanel, LabelsAndRows)
{
    EXPECT_EQ(DevicePanel::label(SensorSlot::trainer), "Revavez");
    EXPECT_EQ(DevicePanel::label(power2), "Potenciómetro 2");
    EXPECT_EQ(DevicePanel::label(SensorSlot(SensorKind::heart_rate, 1)), "Frecuencia cardíaca");
    EXPECT_EQ(DevicePanel::label(SensorSlot::room_temp), "Temperatura de la sala");
    EXPECT_EQ(DevicePanel::decimal(37.84, 1), "37,8");
    EXPECT_EQ(DevicePanel::decimal(2.096, 3), "2,096");

    const std::vector<SensorSlot> firsts{SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::power,
                                         SensorSlot::cadence, SensorSlot::core_temp, SensorSlot::room_temp};
    EXPECT_EQ(DevicePanel::rows({}), firsts);
    // Input order does not matter: power 3 lands right after the first power row, which has a row
    // even when unassigned. The gap at power 2 is not filled.
    EXPECT_EQ(DevicePanel::rows({power3, SensorSlot::power}),
              (std::vector{SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::power, power3, SensorSlot::cadence,
                           SensorSlot::core_temp, SensorSlot::room_temp}));

    // These kinds stop at one sensor, so even an empty row list offers no further slot.
    for (const auto kind : {SensorKind::trainer, SensorKind::cadence, SensorKind::core_temp, SensorKind::room_temp}) {
        EXPECT_FALSE(DevicePanel::canAddAnother(kind, {})) << core::toString(kind);
        EXPECT_EQ(DevicePanel::nextSlot(kind, {}), std::nullopt) << core::toString(kind);
    }
    auto rows = firsts;
    // The next number comes from the rows given: the first power row is there, so 2 follows. With
    // 1 to 6 present power is full, while heart rate is counted apart and can still grow.
    EXPECT_EQ(DevicePanel::nextSlot(SensorKind::power, rows), power2);
    for (int i = 2; i <= 6; ++i)
        rows.emplace_back(SensorKind::power, i);
    EXPECT_FALSE(DevicePanel::canAddAnother(SensorKind::power, rows));
    EXPECT_TRUE(DevicePanel::canAddAnother(SensorKind::heart_rate, rows));
    EXPECT_EQ(DevicePanel::nextSlot(SensorKind::heart_rate, rows), SensorSlot(SensorKind::heart_rate, 2));
}

TEST(DevicePanel, MetricGroupsAndPrimary)
{
    EXPECT_TRUE(DevicePanel::belongs(SensorSlot::trainer, Metric::power));
    EXPECT_TRUE(DevicePanel::belongs(power2, Metric::power));
    EXPECT_FALSE(DevicePanel::belongs(SensorSlot::heart_rate, Metric::power));
    EXPECT_TRUE(DevicePanel::belongs(SensorSlot::heart_rate, Metric::hr));
    EXPECT_FALSE(DevicePanel::belongs(SensorSlot::cadence, Metric::cadence));
    EXPECT_FALSE(DevicePanel::belongs(SensorSlot::trainer, Metric::speed));
    // The group drops slots foreign to the metric and puts the trainer first although it was
    // passed last.
    EXPECT_EQ(DevicePanel::group(Metric::power, {power2, SensorSlot::heart_rate, SensorSlot::trainer}),
              (std::vector{SensorSlot::trainer, power2}));

    const std::vector<SensorSlot> assigned{SensorSlot::trainer, power2, SensorSlot::heart_rate};
    // A stored choice counts when its slot is both assigned and in the metric's group. Here
    // "power" is not assigned, "heart_rate" belongs to another metric and "nada" names no slot;
    // they give no primary rather than falling back to another sensor.
    const std::pair<std::optional<std::string>, std::optional<SensorSlot>> power[] = {
        {"power_2", power2}, {"power", std::nullopt}, {"heart_rate", std::nullopt}, {"nada", std::nullopt},
        {std::nullopt, std::nullopt}, {"trainer", SensorSlot::trainer}};
    for (const auto &[stored, expected] : power)
        EXPECT_EQ(DevicePanel::effectivePrimary(Metric::power, stored, assigned), expected) << stored.value_or("-");
    EXPECT_EQ(DevicePanel::effectivePrimary(Metric::hr, "power_2", assigned), std::nullopt);
    EXPECT_EQ(DevicePanel::effectivePrimary(Metric::hr, "heart_rate", assigned), SensorSlot::heart_rate);
}

TEST(DevicePanel, ValuesLine)
{
    using V = DevicePanel::TimedValue;
    const auto now = at(100);
    // Trainer readings last 3 s inclusive: with now at 100, the one from 97 is shown and the one
    // from 96.999 is not. With nothing left, the line is a dash.
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::trainer, {{SensorField::power_w, V{249.5, at(97)}}}, now), "250 W");
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::trainer, {{SensorField::power_w, V{249.5, at(96.999)}}}, now), "—");
    // Power precedes cadence though listed after it, the trainer's heart rate is left out, and
    // -0.4 becomes 0 without a minus sign.
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::trainer,
                                      {{SensorField::cadence_rpm, V{89.5, at(99)}},
                                       {SensorField::power_w, V{-0.4, at(99)}},
                                       {SensorField::hr_bpm, V{120, at(99)}}},
                                      now),
              "0 W · 90 rpm");
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::heart_rate, {{SensorField::hr_bpm, V{140, at(95)}}}, now), "140 ppm");
    // With one decimal a tie goes to the even digit: 30.25 is exact in binary and gives 30,2.
    // Whole numbers differ, as the humidity of 44.5 below gives 45.
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::cadence,
                                      {{SensorField::speed_kmh, V{30.25, at(99)}}, {SensorField::cadence_rpm, V{80, at(99)}}},
                                      now),
              "80 rpm · 30,2 km/h");
    // Temperatures outlive the trainer's 3 s: ages of 29 and 30 s are still shown. A NaN index is
    // printed, not dropped.
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::core_temp,
                                      {{SensorField::core_c, V{37.84, at(71)}},
                                       {SensorField::skin_c, V{34.06, at(70)}},
                                       {SensorField::hsi, V{std::nan(""), at(90)}}},
                                      now),
              "37,8 °C · piel 34,1 °C · HSI nan");
    // At 31 s the room temperature is gone, while a humidity stamped 1 s after now still counts as
    // fresh.
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::room_temp,
                                      {{SensorField::room_c, V{21.3, at(69)}}, {SensorField::humidity_pct, V{44.5, at(101)}}},
                                      now),
              "45 %");
    EXPECT_EQ(DevicePanel::valuesLine(SensorSlot::room_temp, {}, now), "—");

    // The span is divided by the gaps, not the packets: 11 packets in 5 s leave 10 gaps of 0.5 s.
    // One packet has no gap, and a zero or negative span gives no rate.
    EXPECT_EQ(DevicePanel::rateText(11, at(0), at(5)), "cada 0,5 s");
    EXPECT_EQ(DevicePanel::rateText(1, at(0), at(5)), std::nullopt);
    EXPECT_EQ(DevicePanel::rateText(5, at(5), at(5)), std::nullopt);
    EXPECT_EQ(DevicePanel::rateText(5, at(6), at(5)), std::nullopt);
}

TEST(DevicePanel, CadenceNotes)
{
    EXPECT_EQ(DevicePanel::cadenceRouteNote(std::nullopt, "x"), std::nullopt);
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::ftms, "x"), std::nullopt);
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::cps, std::nullopt), "cadencia por Cycling Power del revavez");
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::csc, std::nullopt), "cadencia por el sensor CSC del revavez");
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::undeclared, std::nullopt),
              "cadencia leída de datos no estándar del revavez");
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::gear, std::nullopt),
              "cadencia ≈ estimada por velocidad y piñón fijo");
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::none, "Pedales"),
              "el revavez no envía cadencia: se usa Pedales");
    EXPECT_EQ(DevicePanel::cadenceRouteNote(CadenceRoute::none, std::nullopt),
              "sin cadencia · el revavez no envía cadencia: conecta un sensor de cadencia o configura tu piñón fijo");

    using C = DevicePanel::CadenceCandidate;
    // A power meter with its flag set beats the cadence sensor, even a flagged one; power 2 is
    // passed over for its unset flag. With no flag set, as in the next check, the cadence sensor
    // is chosen.
    EXPECT_EQ(DevicePanel::otherCadenceSource(
                  {{SensorSlot::cadence, "Sensor", true}, {power3, "Pedales 3", true}, {power2, "Pedales 2", false}}),
              "Pedales 3");
    EXPECT_EQ(DevicePanel::otherCadenceSource({{SensorSlot::cadence, "Sensor", false}, {power2, "Pedales", false}}),
              "Sensor");
    EXPECT_EQ(DevicePanel::otherCadenceSource({C{SensorSlot::trainer, "Rodillo", true}}), std::nullopt);
    EXPECT_EQ(DevicePanel::otherCadenceSource({}), std::nullopt);
}

TEST(DevicePanel, TypedGear)
{
    // The result of make is dereferenced unchecked, so use this with pairs that FixedGear accepts.
    const auto gear = [](std::int64_t chainring, std::int64_t cog) {
        return Gear::value(*core::blecodec::FixedGear::make(chainring, cog));
    };
    // Chainring text and cog are judged together: 22 and 60 pass, 21 and 61 fail, and cog 15 fails
    // even with a good 50. Surrounding blanks are trimmed, no-break spaces included, and blanks
    // alone mean clear, not invalid. A leading plus is accepted; a minus, decimals, hex and inner
    // spaces are not. The \xff literal is split from "50" because the hex escape would otherwise
    // swallow those digits.
    const std::tuple<std::string, std::int64_t, Gear> cases[] = {
        {"50", 14, gear(50, 14)},
        {" +50\n", 18, gear(50, 18)},
        {"\u00a022\u00a0", 14, gear(22, 14)},
        {"60", 14, gear(60, 14)},
        {"", 14, Gear::clear()},
        {" \t\u00a0\u2003", 14, Gear::clear()},
        {"21", 14, Gear::invalid()},
        {"61", 14, Gear::invalid()},
        {"50.0", 14, Gear::invalid()},
        {"50", 15, Gear::invalid()},
        {"+", 14, Gear::invalid()},
        {"-", 14, Gear::invalid()},
        {"-50", 14, Gear::invalid()},
        {"\u221250", 14, Gear::invalid()},
        {"5 0", 14, Gear::invalid()},
        {"0x32", 14, Gear::invalid()},
        {"1e999", 14, Gear::invalid()},
        {"99999999999999999999999", 14, Gear::invalid()},
        {"\xff" "50", 14, Gear::invalid()},
        {"\xd9\xa5\xd9\xa0", 14, Gear::invalid()}, // Arabic-Indic digits
    };
    for (const auto &[text, cog, expected] : cases)
        EXPECT_EQ(DevicePanel::parseGear(text, cog), expected) << text;
}

TEST(DevicePanel, TypedRoomTemperature)
{
    // The range of -30 to 60 is checked before rounding to a tenth: 60,04 would round to 60 yet is
    // rejected, while 59,96 passes and becomes 60. Unlike the gear field, this one takes the
    // U+2212 minus, exponents and hex floats, so 0x1Ap0 is 26. The explicit length 3 keeps the NUL
    // in the string, which would otherwise end at 21 and be valid.
    const std::pair<std::string, Room> cases[] = {
        {"21,5", Room::value(21.5)},
        {"21.5", Room::value(21.5)},
        {" 21,45 ", Room::value(21.5)},
        {"\u22125", Room::value(-5)},
        {"-30", Room::value(-30)},
        {"60", Room::value(60)},
        {"59,96", Room::value(60)},
        {"60,04", Room::invalid()},
        {"-30,01", Room::invalid()},
        {"1,234.5", Room::invalid()},
        {"0x1Ap0", Room::value(26)},
        {"2e1", Room::value(20)},
        {"+", Room::invalid()},
        {"-", Room::invalid()},
        {"0x", Room::invalid()},
        {"1e999", Room::invalid()},
        {"inf", Room::invalid()},
        {"nan", Room::invalid()},
        {"21 °C", Room::invalid()},
        {"21\u00a0", Room::value(21)},
        {"", Room::clear()},
        {" \u00a0\n", Room::clear()},
        {"\xff", Room::invalid()},
        {std::string("21\0", 3), Room::invalid()},
        {"99999999999999999999999", Room::invalid()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(DevicePanel::parseRoomTemp(text), expected) << text;

    // Halves round upwards, not away from zero: -0.05 is -0.5 tenths and goes to 0, and -29.95 is
    // -299.5 tenths and goes to -299. std::round would end at -0.1 and -30.
    EXPECT_EQ(DevicePanel::roundRoomTemp(21.35), 21.4);
    EXPECT_EQ(DevicePanel::roundRoomTemp(-0.05), 0.0);
    EXPECT_EQ(DevicePanel::roundRoomTemp(-29.95), -29.9);
}

TEST(DevicePanel, TileSourceMigration)
{
    // Old spellings in the values become current slot ids; the keys stay. Thus power_1 loses its
    // number, power_06 its zero, and heart_rate_alt becomes the second heart-rate slot. Values
    // that name no slot, even invalid UTF-8, pass through unchanged.
    const std::map<std::string, std::string> stored{
        {"power", "power_1"}, {"hr", "heart_rate2"}, {"cadence", "split"}, {"x", "heart_rate_alt"},
        {"y", "nada"},        {"z", ""},            {"w", "power_06"},      {"\xff", "\xff"}};
    const std::map<std::string, std::string> expected{
        {"power", "power"}, {"hr", "heart_rate_2"}, {"cadence", "split"}, {"x", "heart_rate_2"},
        {"y", "nada"},      {"z", ""},              {"w", "power_6"},     {"\xff", "\xff"}};
    EXPECT_EQ(DevicePanel::migrateTileSources(stored), expected);
}

TEST(DevicePanel, StatusDetail)
{
    struct Case {
        DeviceStatus status;
        std::optional<std::string> detail;
        Transport transport;
        std::optional<std::string> text;
    };
    // The detail must match exactly and fit the status: "readoptado" gives text when connected,
    // but not while connecting or with a capital R. For a lost device precedence matters:
    // "buscando" wins over the broadcast wording, which in turn wins over "unknown peripheral".
    const Case cases[] = {
        {DeviceStatus::connecting, "readoptado", Transport::gatt, std::nullopt},
        {DeviceStatus::connected, "readoptado", Transport::gatt, "Readoptado tras reiniciarse"},
        {DeviceStatus::connected, "Readoptado", Transport::gatt, std::nullopt},
        {DeviceStatus::connected, std::nullopt, Transport::broadcast, std::nullopt},
        {DeviceStatus::reconnecting, std::nullopt, Transport::gatt,
         "Reconectando: la conexión queda pendiente hasta que vuelva a emitir"},
        {DeviceStatus::lost, "buscando", Transport::broadcast,
         "Perdido · buscando el sensor por su nombre; la conexión sigue pendiente"},
        {DeviceStatus::lost, "unknown peripheral", Transport::broadcast,
         "Perdido: sin paquetes desde hace más de un minuto; vuelve solo con el siguiente"},
        {DeviceStatus::lost, "unknown peripheral", Transport::gatt,
         "Bluetooth no encuentra este dispositivo. Enciéndelo y usa «Buscar»."},
        {DeviceStatus::lost, std::nullopt, Transport::gatt,
         "Perdido: la conexión sigue pendiente; volverá solo al encenderlo o acercarlo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DevicePanel::statusDetail(c.status, c.detail, c.transport), c.text)
            << core::toString(c.status) << " " << c.detail.value_or("-");
}

} // namespace
} // namespace taldo::session
