/*
 * Checks the Spanish text the cockpit shows for temperatures, recorded events, cadence, distance,
 * speed and the road model. The functions under test are static and get all they need as
 * arguments, so most tests are tables of inputs with the exact text expected. Numbers use a
 * decimal comma and mostly round as printf does. An absent result means that nothing is to be
 * shown, which differs from a dash or a "sin dato" note saying that a value is missing.
 */
#include "session/CockpitWords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::session {
namespace {

using ble::CadenceRoute;
using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;

// The values map stays empty; tests that need a reading add it afterwards.
SensorView view(SensorSlot slot, std::string name, std::optional<std::string> model = {})
{
    SensorView v;
    v.slot = slot;
    v.name = std::move(name);
    v.model = std::move(model);
    return v;
}

TEST(CockpitWords, TemperatureEntries)
{
    auto room = view(SensorSlot::room_temp, "Termo", "H5075");
    auto roomHumid = room;
    roomHumid.values[SensorField::humidity_pct] = 44.5;
    auto roomNoHumidity = view(SensorSlot::room_temp, "Termo");
    // The key is present but holds no value, which must not be read as a humidity of 0 %.
    roomNoHumidity.values[SensorField::humidity_pct] = std::nullopt;
    const auto core = view(SensorSlot::core_temp, "Core");
    // With no core value, a sensor in slot 2 adds no entry, while one in the first slot adds "sin
    // dato".
    const auto secondCore = view(SensorSlot(SensorKind::core_temp, 2), "Core 2");

    struct Case {
        const char *name;
        // The fields are core, skin, HSI, room, and whether the room value was typed in.
        TempView temps;
        std::vector<SensorView> sensors;
        std::vector<StripItem> items;
    };
    // Skin and HSI only annotate a core value: without one they are left out, even when present.
    // The room note takes the first that applies: typed by hand, humidity, sensor model, sensor
    // name. Humidity 44.5 becomes 45, where printf would round the tie to the even 44. An entry
    // appears when there is either a value or a matching sensor.
    const Case cases[] = {
        {"nothing", TempView::none, {view(SensorSlot::trainer, "R"), secondCore}, {}},
        {"core sensor without a value", {std::nullopt, 34.0, 2.0, std::nullopt, false}, {core},
         {{"Temp", std::nullopt, "°C", "sin dato"}}},
        {"core and skin", {37.84, 34.06, std::nullopt, std::nullopt, false}, {},
         {{"Temp", "37,8", "°C", "piel 34,1 °C"}}},
        {"core, skin and HSI", {37.84, 34.06, 2.45, std::nullopt, false}, {core},
         {{"Temp", "37,8", "°C", "piel 34,1 °C · HSI 2,5"}}},
        {"core alone", {38.0, std::nullopt, std::nullopt, std::nullopt, false}, {},
         {{"Temp", "38,0", "°C", std::nullopt}}},
        {"not a number prints as printf does", {std::nan(""), std::nullopt, -INFINITY, std::nullopt, false}, {},
         {{"Temp", "nan", "°C", "HSI -inf"}}},
        {"typed room value wins over humidity", {std::nullopt, std::nullopt, std::nullopt, 21.26, true}, {roomHumid},
         {{"Sala", "21,3", "°C", "escrita a mano"}}},
        {"humidity rounded half away from zero", {std::nullopt, std::nullopt, std::nullopt, 21.0, false}, {roomHumid},
         {{"Sala", "21,0", "°C", "humedad 45 %"}}},
        {"humidity key without value names the sensor", {std::nullopt, std::nullopt, std::nullopt, 21.0, false},
         {roomNoHumidity}, {{"Sala", "21,0", "°C", "Termo"}}},
        {"room sensor by its model", {std::nullopt, std::nullopt, std::nullopt, 19.0, false}, {room},
         {{"Sala", "19,0", "°C", "H5075"}}},
        {"room value without a sensor", {std::nullopt, std::nullopt, std::nullopt, 19.0, false}, {},
         {{"Sala", "19,0", "°C", std::nullopt}}},
        {"both, room without value", {36.9, std::nullopt, std::nullopt, std::nullopt, false}, {room, core},
         {{"Temp", "36,9", "°C", std::nullopt}, {"Sala", std::nullopt, "°C", "sin dato"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CockpitWords::tempItems(c.temps, c.sensors), c.items) << c.name;
}

TEST(CockpitWords, RecordedEvents)
{
    // The second device names the same slot as the first in another spelling, and the later one
    // wins. Its blank model is ignored in favour of its name. The third shows that a model comes
    // before the name and is trimmed, and the fourth has neither, so the slot's own word is used.
    const std::vector<core::FitDevice> devices{
        {"Banda vieja", "heart_rate_2", std::nullopt, std::nullopt},
        {"Banda", "heart_rate_alt", std::nullopt, " \t"},
        {"Medidor", "power_2", std::nullopt, " Pedales X "},
        {"   ", "trainer", std::nullopt, ""},
    };
    // An event needs exactly three parts split by colons, with the first spelled "primary" in
    // lower case and no space before it. Quantities and slots that have no word of their own are
    // shown as written, down to an empty part or a byte that is not valid UTF-8. A known slot
    // without a device gets its kind and number, as in "Medidor 3".
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"primary:hr:auto", "Principal de FC: automático"},
        {"primary:power:power_2", "Principal de potencia: Pedales X"},
        {"primary:hr:heart_rate_2", "Principal de FC: Banda"},
        {"primary:power:trainer", "Principal de potencia: Revavez"},
        {"primary:power:power_3", "Principal de potencia: Medidor 3"},
        {"primary:cadence:auto", "Principal de cadence: automático"},
        {"primary:hr:", "Principal de FC: "},
        {"primary:hr:strap", "Principal de FC: strap"},
        {"primary::auto", "Principal de : automático"},
        {"primary:hr:\xff", "Principal de FC: \xff"},
        {"primary:hr", std::nullopt},
        {"primary:hr:auto:", std::nullopt},
        {"Primary:hr:auto", std::nullopt},
        {" primary:hr:auto", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[event, text] : cases)
        EXPECT_EQ(CockpitWords::primaryEvent(event, devices), text) << event;

    EXPECT_EQ(CockpitWords::controlEvent("control:erg"), "Control: ERG");
    EXPECT_EQ(CockpitWords::controlEvent("control:free"), "Control: Libre");
    // The match is exact: other case, a trailing space or an empty mode gives no text.
    for (const auto *other : {"control:ERG", "control:erg ", "control:", "", "primary:hr:auto"})
        EXPECT_EQ(CockpitWords::controlEvent(other), std::nullopt) << other;
}

TEST(CockpitWords, CadenceTile)
{
    // A sensor name wins over everything. The advice to connect a sensor needs both a route known
    // to be none and a false flag; an unknown route stays silent.
    EXPECT_EQ(CockpitWords::cadenceFootnote("Medidor", CadenceRoute::none, false), "Medidor");
    EXPECT_EQ(CockpitWords::cadenceFootnote(std::nullopt, CadenceRoute::none, false), "sin cadencia: conecta un sensor");
    EXPECT_EQ(CockpitWords::cadenceFootnote(std::nullopt, CadenceRoute::none, true), std::nullopt);
    EXPECT_EQ(CockpitWords::cadenceFootnote(std::nullopt, std::nullopt, false), std::nullopt);
    EXPECT_EQ(CockpitWords::cadenceFootnote(std::nullopt, CadenceRoute::gear, false), std::nullopt);

    // Without a value the dash stands alone, with no estimate sign even when the flag is set.
    // Negative values are printed as they are, not clamped.
    EXPECT_EQ(CockpitWords::cadenceValue(std::nullopt, true), "—");
    EXPECT_EQ(CockpitWords::cadenceValue(std::nullopt, false), "—");
    EXPECT_EQ(CockpitWords::cadenceValue(87, true), "≈ 87");
    EXPECT_EQ(CockpitWords::cadenceValue(-3, false), "-3");

    // Cadence counts as estimated only when its source is the first trainer and the route is gear;
    // a second trainer, another sensor or no source does not qualify.
    EXPECT_TRUE(CockpitWords::cadenceEstimated(SensorSlot::trainer, CadenceRoute::gear));
    EXPECT_FALSE(CockpitWords::cadenceEstimated(SensorSlot(SensorKind::trainer, 2), CadenceRoute::gear));
    EXPECT_FALSE(CockpitWords::cadenceEstimated(SensorSlot::cadence, CadenceRoute::gear));
    EXPECT_FALSE(CockpitWords::cadenceEstimated(std::nullopt, CadenceRoute::gear));
    EXPECT_FALSE(CockpitWords::cadenceEstimated(SensorSlot::trainer, CadenceRoute::ftms));

    // Follows the same rule as cadenceEstimated: an estimated value is held back, while the same
    // 90 from a cadence sensor, or with no known source, is shown.
    EXPECT_EQ(CockpitWords::cadenceLatest(90, SensorSlot::trainer, CadenceRoute::gear), std::nullopt);
    EXPECT_EQ(CockpitWords::cadenceLatest(90, SensorSlot::cadence, CadenceRoute::gear), "90");
    EXPECT_EQ(CockpitWords::cadenceLatest(90, std::nullopt, std::nullopt), "90");
    EXPECT_EQ(CockpitWords::cadenceLatest(std::nullopt, SensorSlot::cadence, std::nullopt), std::nullopt);

    EXPECT_EQ(CockpitWords::gearInfo(*core::blecodec::FixedGear::make(50, 14)),
              "Cadencia estimada desde la velocidad del revavez con piñón fijo (50/14). Se asume una rueda de 2,096 m "
              "de circunferencia, porque el revavez no informa la que usa por dentro; puede diferir un poco de la real.");
}

TEST(CockpitWords, DistanceAndSpeed)
{
    EXPECT_EQ(CockpitWords::km(12345, false), "12,3 km");
    // Zero is still printed, and the flag only adds the "est." mark.
    EXPECT_EQ(CockpitWords::km(0, true), "0,0 km est.");
    EXPECT_EQ(CockpitWords::km(250, false), "0,2 km"); // printf rounds 0.25 from its binary value
    EXPECT_EQ(CockpitWords::km(std::nan(""), false), "nan km");
    // Speed comes in metres per second, so 10 is multiplied by 3.6 to give 36,0.
    EXPECT_EQ(CockpitWords::kmh(10), "36,0");
    EXPECT_EQ(CockpitWords::kmh(INFINITY), "inf");
    // No elapsed time means no average, which avoids dividing by zero. In the last case 1000 m in
    // 100 s is 10 m/s, or 36 km/h.
    EXPECT_EQ(CockpitWords::avgSpeedKmh(1000, 0), std::nullopt);
    EXPECT_EQ(CockpitWords::avgSpeedKmh(std::nullopt, 100), std::nullopt);
    EXPECT_DOUBLE_EQ(*CockpitWords::avgSpeedKmh(1000, 100), 36);
}

TEST(CockpitWords, RoadInfo)
{
    // The unit is a filler that must not turn up in the text: the expected lines carry their own
    // units.
    const auto value = [](double v, std::optional<std::string> date, std::string source) {
        return core::ProgramRoadValue{v, "unit", std::move(date), std::move(source)};
    };
    core::ProgramRoad road;
    // Both 82.35 and 9.95 lie just under the tie in binary, so they print as 82,3 and 9,9 and not
    // as 82,4 and 10,0.
    road.mass_kg = 82.35;
    road.rider_kg = value(72.4, "2024-05-01", "báscula");
    road.bike_kg = value(9.95, std::nullopt, "perfil");
    road.cda_m2 = value(0.3215, std::nullopt, "estimado");
    road.crr = value(0.004, "2024-01-02", "tabla");
    road.eta = value(0.976, std::nullopt, "defecto");
    road.rho_kg_m3 = value(1.2041, std::nullopt, "estándar");

    // Each quantity has its own number of decimals: one for masses, three for CdA and η, five for
    // Crr and four for ρ. The brackets hold the date before the source, or the source alone when
    // there is no date.
    const std::vector<std::string> estimated{
        "Estimación en ruta plana sin viento (Martin et al. 1998): la potencia de cada segundo mueve una bici virtual "
        "con inercia. La velocidad del revavez solo cuenta en los segundos sin potencia.",
        "Masa 82,3 kg: tú 72,4 kg (2024-05-01, báscula) + bici 9,9 kg (perfil).",
        "CdA 0,322 m² (estimado).",
        "Crr 0,00400 (2024-01-02, tabla).",
        "η 0,976 (defecto). ρ 1,2041 kg/m³ (estándar).",
    };
    // With a road and the flag set, the reason for a missing estimate is not used.
    EXPECT_EQ(CockpitWords::roadInfo(road, "ignorado", true), estimated);

    const std::string plain = "Velocidad del revavez, sumada segundo a segundo.";
    // A road with the flag off gives only the plain line, and the reason stays out because an
    // estimate was possible.
    EXPECT_EQ(CockpitWords::roadInfo(road, "sin peso", false), std::vector{plain});
    EXPECT_EQ(CockpitWords::roadInfo(std::nullopt, " \n", true), std::vector{plain});
    EXPECT_EQ(CockpitWords::roadInfo(std::nullopt, std::nullopt, true), std::vector{plain});
    // Without a road the reason is shown whatever the flag says. It is trimmed and ends in one
    // full stop, whether or not it already had one; a blank reason adds no line.
    EXPECT_EQ(CockpitWords::roadInfo(std::nullopt, "  falta tu peso ", false),
              (std::vector<std::string>{plain, "Sin estimación: falta tu peso."}));
    EXPECT_EQ(CockpitWords::roadInfo(std::nullopt, "falta tu peso.", true),
              (std::vector<std::string>{plain, "Sin estimación: falta tu peso."}));
}

} // namespace
} // namespace taldo::session
