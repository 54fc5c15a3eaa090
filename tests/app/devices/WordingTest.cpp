/*
 * Pins down the Spanish texts, colour tones and layout numbers of the devices screen by calling
 * static functions of its model and views, without building a view or connecting a device. Each
 * test passes plain values in, such as a RoleState, a signal strength or chip sizes, and compares
 * what comes back. The tests share no state and can run in any order. Texts are mostly compared in
 * full, so a change of wording, separator or special space has to be made here too.
 */
#include "app/models/DevicesModel.h"
#include "app/screens/devices/BatteryBadge.h"
#include "app/screens/devices/ChipFlow.h"
#include "app/screens/devices/DeviceRow.h"
#include "app/screens/devices/PrimarySourcesView.h"
#include "app/screens/devices/RSSIBars.h"
#include "app/screens/devices/ScanSheet.h"
#include "app/screens/devices/SourcePriorityView.h"
#include "app/screens/devices/SpinDownSheet.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using ble::SensorKind;
using ble::SensorSlot;
using core::blecodec::ControlResult;
using design::ChipTone;
using Strings = std::vector<std::string>;

TEST(CapabilityChips, InDisplayOrder)
{
    EXPECT_EQ(DevicesModel::capabilityChips({}), Strings{});
    ble::Capabilities all;
    all.erg = all.resistance = all.simulation = all.spinDown = all.power = all.cadence = all.heartRate = true;
    // The limits are cut to whole watts, not rounded: 25.9 shows as 25 and 1499.9 as 1499.
    all.powerRange = core::blecodec::ValueRange{25.9, 1499.9, 1};
    // Given out of order on purpose. Quirks come after the other chips, sorted by their raw key
    // and not by the text shown: "Resistencia uint8" would come before "a_first" in byte order,
    // but its key resistance_uint8 comes after. A quirk without a wording of its own appears as
    // its key.
    all.quirks = {"zz_other", "resistance_uint8", "a_first"};
    EXPECT_EQ(DevicesModel::capabilityChips(all),
              (Strings{"ERG", "Resistencia", "Pendiente", "Spin-down", "25–1499 W", "Potencia", "Cadencia", "FC",
                       "a_first", "Resistencia uint8", "zz_other"}));
    ble::Capabilities negative;
    // Converting a double that does not fit into a 64-bit integer is undefined in C++, so 1e300
    // has to be limited to the largest integer before the conversion. -0.5 is cut to 0, with no
    // minus sign.
    negative.powerRange = core::blecodec::ValueRange{-0.5, 1e300, 1};
    EXPECT_EQ(DevicesModel::capabilityChips(negative), Strings{"0–9223372036854775807 W"});
}

TEST(GoveeLine, DecodedReadingFirstThenTheName)
{
    // The model in a decoded broadcast wins over the name. Without a reading the name can only
    // show that the maker matches, even if it contains a model as "GVH5075 Sim" does.
    ble::DiscoveredPeripheral decoded;
    decoded.name = "Govee_H5075_1A2B";
    decoded.broadcast = core::blecodec::GoveeReading{"H5075", 21.0, 40.0, 90, false};
    EXPECT_EQ(DevicesModel::goveeLine(decoded), "Govee · H5075");
    // "Govee" alone gives no line, while "Govee_x" does: the underscore belongs to the prefix. An
    // empty optional means that there is no line to show, which is also the answer for a
    // peripheral without a name.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"GV5179", "Govee · no reconocido"}, {"GVH5075 Sim", "Govee · no reconocido"},
        {"Govee_x", "Govee · no reconocido"}, {"Govee", std::nullopt}, {"Strap 123", std::nullopt},
        {std::nullopt, std::nullopt}};
    for (const auto &[name, line] : cases) {
        ble::DiscoveredPeripheral p;
        p.name = name;
        EXPECT_EQ(DevicesModel::goveeLine(p), line) << name.value_or("(none)");
    }
}

TEST(ControlResultLabel, EveryAnswer)
{
    // An empty optional stands for no answer at all and is shown as bad. An answer with an unknown
    // code is only a warning, since the trainer did reply.
    const std::pair<std::optional<ControlResult>, DevicesModel::Label> cases[] = {
        {ControlResult::success, {"El revavez aceptó el spin-down.", ChipTone::good}},
        {ControlResult::notSupported, {"El revavez no soporta el spin-down.", ChipTone::bad}},
        {ControlResult::invalidParameter, {"El revavez rechazó el comando (parámetro no válido).", ChipTone::bad}},
        {ControlResult::failed, {"El revavez no pudo iniciar el spin-down.", ChipTone::bad}},
        {ControlResult::notPermitted, {"El revavez no permite el spin-down ahora.", ChipTone::bad}},
        {ControlResult::unknown, {"Respuesta desconocida del revavez.", ChipTone::warn}},
        {std::nullopt, {"El revavez no está conectado o no acepta comandos.", ChipTone::bad}},
    };
    for (const auto &[result, label] : cases)
        EXPECT_EQ(DevicesModel::controlResultLabel(result), label);
}

// Sets just the status and the name; signal, battery, transport and capabilities keep their
// defaults until a test fills them in.
RoleState connected(std::string name)
{
    RoleState s;
    s.status = ble::DeviceStatus::connected;
    s.name = std::move(name);
    return s;
}

TEST(DeviceRowLook, EmptyRememberedConnectingAndConnected)
{
    auto empty = DeviceRow::look(SensorSlot::heart_rate, {}, false, false, false);
    EXPECT_EQ(empty.name, "Ninguno asignado");
    EXPECT_EQ(empty.nameToken, "ink-200");
    EXPECT_EQ(empty.statusWord, "Sin asignar");
    EXPECT_EQ(empty.statusTone, ChipTone::neutral);
    EXPECT_FALSE(empty.gauges || empty.valuesLine || empty.forget || empty.spinDown || empty.broadcastChip);
    EXPECT_TRUE(empty.chips.empty());
    EXPECT_EQ(empty.scanTitle, "Buscar");
    EXPECT_EQ(empty.accessibleLabel, "Frecuencia cardíaca: Sin asignar");
    // An empty slot offers "forget" once the first flag is set, even though the state holds no
    // device.
    EXPECT_TRUE(DeviceRow::look(SensorSlot::heart_rate, {}, true, false, false).forget);

    RoleState connecting;
    connecting.status = ble::DeviceStatus::connecting;
    // Both readings are filled in so that the checks below prove they are held back by the status
    // and are not merely absent. The gauges area is already there while connecting, but it stays
    // without bars and battery.
    connecting.rssi = -50;
    connecting.battery = 40;
    auto look = DeviceRow::look(SensorSlot::heart_rate, connecting, false, false, false);
    EXPECT_EQ(look.name, "Sin nombre");
    EXPECT_EQ(look.statusWord, "Conectando");
    EXPECT_EQ(look.statusTone, ChipTone::accent);
    EXPECT_TRUE(look.gauges);
    EXPECT_FALSE(look.rssi) << "no bars until connected";
    EXPECT_FALSE(look.battery);
    EXPECT_EQ(look.scanTitle, "Cambiar");
    EXPECT_TRUE(look.forget);

    // The same kinds of reading pass through unchanged once the status is connected. The number in
    // the label comes from the slot's index: the second heart rate slot gets " 2", while the first
    // has no number.
    RoleState strap = connected("HR Sim");
    strap.rssi = -72;
    strap.battery = 57;
    look = DeviceRow::look({SensorKind::heart_rate, 2}, strap, false, true, false);
    EXPECT_EQ(look.label, "Frecuencia cardíaca 2");
    EXPECT_EQ(look.nameToken, "ink-000");
    EXPECT_EQ(look.battery, 57);
    EXPECT_EQ(look.rssi, -72);
    EXPECT_EQ(look.statusTone, ChipTone::good);
    EXPECT_FALSE(look.spinDown) << "only the trainer offers it";

    const std::pair<ble::DeviceStatus, std::pair<const char *, ChipTone>> words[] = {
        {ble::DeviceStatus::reconnecting, {"Reconectando", ChipTone::warn}},
        {ble::DeviceStatus::lost, {"Perdido", ChipTone::bad}}};
    for (const auto &[status, word] : words) {
        EXPECT_EQ(DeviceRow::statusWord(status), word.first);
        EXPECT_EQ(DeviceRow::statusTone(status), word.second);
    }
}

TEST(DeviceRowLook, RoomThermometerTrainerAndMakerLine)
{
    RoleState room = connected("GVH5075 Sim");
    room.transport = ble::Transport::broadcast;
    auto look = DeviceRow::look(SensorSlot::room_temp, room, false, false, false);
    // The "GV" prefix is dropped from the name shown, so GVH5075 Sim becomes H5075 Sim.
    EXPECT_EQ(look.name, "H5075 Sim");
    EXPECT_TRUE(look.broadcastChip);
    // A broadcaster has no connection to restore, so its lost state explains that the next packet
    // brings it back.
    room.status = ble::DeviceStatus::lost;
    EXPECT_EQ(DeviceRow::look(SensorSlot::room_temp, room, false, false, false).statusDetail,
              "Perdido: sin paquetes desde hace más de un minuto; vuelve solo con el siguiente");

    RoleState trainer = connected("Tacx Sim");
    trainer.capabilities = ble::Capabilities{};
    trainer.capabilities->spinDown = true;
    trainer.capabilities->erg = true;
    // The button is offered because the trainer's capabilities include spin-down; whether it can
    // be pressed depends on the flags. While it is disabled a note goes with it, and the note
    // disappears when the button is enabled below.
    look = DeviceRow::look(SensorSlot::trainer, trainer, true, false, true);
    EXPECT_TRUE(look.spinDown);
    EXPECT_FALSE(look.spinDownEnabled);
    EXPECT_TRUE(look.spinDownNote);
    EXPECT_EQ(look.chips, (Strings{"ERG", "Spin-down"}));
    look = DeviceRow::look(SensorSlot::trainer, trainer, true, true, false);
    EXPECT_TRUE(look.spinDownEnabled);
    EXPECT_FALSE(look.spinDownNote);

    struct Maker {
        std::optional<std::string> manufacturer, model;
        bool status;
        std::optional<std::string> line;
    };
    // Both parts are trimmed, and a part that is missing or only blanks is left out together with
    // the separator, so "   " alone gives no line. The fourth case has both names but no status,
    // and then there is no line either.
    const Maker makers[] = {{"  Favero\t", std::nullopt, true, "Favero"},
                            {"   ", std::nullopt, true, std::nullopt},
                            {"Favero", "Assioma Duo Sim", true, "Favero · Assioma Duo Sim"},
                            {"Favero", "Assioma Duo Sim", false, std::nullopt},
                            {std::nullopt, " Duo ", true, "Duo"}};
    for (const Maker &m : makers) {
        RoleState s;
        if (m.status)
            s.status = ble::DeviceStatus::connected;
        s.capabilities = ble::Capabilities{};
        s.capabilities->manufacturer = m.manufacturer;
        s.capabilities->model = m.model;
        EXPECT_EQ(DeviceRow::makerLine(s), m.line) << m.manufacturer.value_or("-") << "/" << m.model.value_or("-");
    }
}

TEST(RSSIBarsRule, LitBarsTooltipAndLabel)
{
    // Each limit belongs to the stronger side: -60 still has four bars and -61 three, and so on in
    // steps of 10 down to -90, the last value with one bar. Zero and positive values count as no
    // signal, although as numbers they are larger than -1.
    const std::pair<std::optional<std::int64_t>, int> cases[] = {
        {std::nullopt, 0}, {3, 0}, {0, 0}, {-1, 4}, {-60, 4}, {-61, 3}, {-70, 3},
        {-71, 2},          {-80, 2}, {-81, 1}, {-90, 1}, {-91, 0}};
    for (const auto &[rssi, bars] : cases)
        EXPECT_EQ(RSSIBars::litBars(rssi), bars) << rssi.value_or(999);
    EXPECT_EQ(RSSIBars::tooltip(-72), "-72 dBm");
    EXPECT_EQ(RSSIBars::tooltip(std::nullopt), "Sin señal");
    // -72 lies between -71 and -80, hence two bars.
    EXPECT_EQ(RSSIBars::accessibleLabel(-72), "Señal: 2 de 4");
    EXPECT_EQ(RSSIBars::barHeight(0), 6);
    EXPECT_EQ(RSSIBars::barHeight(3), 18);
}

TEST(BatteryBadgeRule, GlyphColourAndText)
{
    struct Case {
        std::int64_t percent;
        const char *glyph;
        const char *token;
    };
    // The glyph is the nearest quarter: 12 / 25 = 0.48 goes down to empty and 13 / 25 = 0.52 up to
    // 25 %. The changes therefore fall at 13, 38, 63 and 88, and values outside 0 to 100 take the
    // end glyphs. The colour follows its own limits, 10 and 20, so 10 has a new colour with the
    // same glyph as 9, and 20 a new colour with the same glyph as 19.
    const Case cases[] = {{-5, "battery.0percent", "villarrica"},  {0, "battery.0percent", "villarrica"},
                          {9, "battery.0percent", "villarrica"},   {10, "battery.0percent", "atacama"},
                          {12, "battery.0percent", "atacama"},     {13, "battery.25percent", "atacama"},
                          {19, "battery.25percent", "atacama"},    {20, "battery.25percent", "ink-100"},
                          {37, "battery.25percent", "ink-100"},    {38, "battery.50percent", "ink-100"},
                          {62, "battery.50percent", "ink-100"},    {63, "battery.75percent", "ink-100"},
                          {87, "battery.75percent", "ink-100"},    {88, "battery.100percent", "ink-100"},
                          {120, "battery.100percent", "ink-100"}};
    for (const Case &c : cases) {
        EXPECT_EQ(BatteryBadge::glyph(c.percent), c.glyph) << c.percent;
        EXPECT_EQ(BatteryBadge::colorToken(c.percent), c.token) << c.percent;
    }
    // U+202F is a narrow no-break space, which keeps the number and the sign on one line. Unlike
    // the glyph, the text is not limited, so 120 stays 120.
    EXPECT_EQ(BatteryBadge::text(0), "0\u202F%");
    EXPECT_EQ(BatteryBadge::text(120), "120\u202F%");
    EXPECT_EQ(BatteryBadge::accessibleLabel(57), "Batería 57 por ciento");
}

TEST(ChipFlowLayout, WrapsInOrderAndKeepsWideChips)
{
    using R = ChipFlow::Row;
    const std::vector<ChipFlow::Size> chips{{50, 20}, {60, 22}, {70, 20}};
    // 50 + 6 + 60 = 116 fits into 120, but another 6 + 70 would make 192, so the third chip starts
    // a new row. A row holds its chip indices, its used width and the height of its tallest chip.
    // One unit below 116 no two neighbours fit, which gives three rows.
    EXPECT_EQ(ChipFlow::arrange(120, chips, 6), (std::vector<R>{{{0, 1}, 116, 22}, {{2}, 70, 20}}));
    EXPECT_EQ(ChipFlow::arrange(115, chips, 6).size(), 3u);
    // A chip wider than the space keeps its 200 and gets a row to itself; it is neither shrunk nor
    // dropped, and no empty row appears before it.
    EXPECT_EQ(ChipFlow::arrange(120, {{200, 20}, {50, 20}}, 6), (std::vector<R>{{{0}, 200, 20}, {{1}, 50, 20}}));
    EXPECT_TRUE(ChipFlow::arrange(120, {}, 6).empty());

    // With no width given, all chips go on one line: 50 + 6 + 60 + 6 + 70 = 192. With a width,
    // that width is returned in full, 120 and not the 116 in use, and the height is 22 + 6 + 20 =
    // 48.
    EXPECT_EQ(ChipFlow::sizeThatFits(std::nullopt, chips, 6), (ChipFlow::Size{192, 22}));
    EXPECT_EQ(ChipFlow::sizeThatFits(120, chips, 6), (ChipFlow::Size{120, 48}));
    EXPECT_EQ(ChipFlow::sizeThatFits(std::nullopt, {}, 6), (ChipFlow::Size{0, 0}));
    // The second chip starts at 50 + 6 = 56 and the third at 22 + 6 = 28 down. Chips sit at the
    // top of their row: the first is 20 high in a row of 22 and still has y = 0.
    EXPECT_EQ(ChipFlow::place(120, chips, 6),
              (std::vector<ChipFlow::Point>{{0, 0}, {56, 0}, {0, 28}}));
}

TEST(ScanSheetRule, StrongestFirstStableAndNames)
{
    const auto peripheral = [](std::optional<std::string> name, std::int64_t rssi) {
        ble::DiscoveredPeripheral p;
        p.id = core::Uuid::random();
        p.name = std::move(name);
        p.rssi = rssi;
        return p;
    };
    // b and c are equally strong and must keep the order in which they were given, so rows with
    // the same signal do not swap places. The ids are random, so an order that fell back on them
    // would not pass reliably.
    const auto sorted = ScanSheet::results({peripheral("a", -75), peripheral("b", -60), peripheral("c", -60)});
    EXPECT_EQ(sorted[0].name, "b");
    EXPECT_EQ(sorted[1].name, "c");
    EXPECT_EQ(sorted[2].name, "a");
    EXPECT_EQ(ScanSheet::heading({SensorKind::power, 2}), "Buscar · Potenciómetro 2");
    EXPECT_EQ(ScanSheet::heading({SensorKind::heart_rate, 2}), "Buscar · Frecuencia cardíaca 2");
    EXPECT_EQ(ScanSheet::heading(SensorSlot::cadence), "Buscar · Cadencia");
    EXPECT_EQ(ScanSheet::rssiText(-67), "-67 dBm");
    const std::pair<std::optional<std::string>, std::string> names[] = {{"Govee_H5075_1A2B", "H5075_1A2B"},
                                                                        {"GVH5179_0C", "H5179_0C"},
                                                                        {"GV5179", "5179"},
                                                                        {"Strap 123", "Strap 123"},
                                                                        {std::nullopt, "Sin nombre"}};
    for (const auto &[name, shown] : names)
        EXPECT_EQ(DeviceRow::shownName(name), shown);
}

TEST(SourcePanels, TextsAndGroups)
{
    EXPECT_TRUE(SourcePriorityView::explanation(PowerSourceSetting::trainer).starts_with("La potencia viene del revavez;"));
    EXPECT_TRUE(SourcePriorityView::explanation(PowerSourceSetting::meter).ends_with("cuenta para TSS y NP."));
    EXPECT_EQ(PrimarySourcesView::optionLabel({SensorKind::power, 2}, "Assioma Sim"), "Potenciómetro 2 · Assioma Sim");
    // An empty name counts like a missing one: only the slot's label remains, without a dangling
    // separator.
    EXPECT_EQ(PrimarySourcesView::optionLabel(SensorSlot::power, ""), "Potenciómetro");
    EXPECT_EQ(PrimarySourcesView::optionLabel(SensorSlot::trainer, std::nullopt), "Revavez");
    using session::Metric;
    // Heart rate is no source of power, which leaves a single candidate, and with nothing to
    // choose between the group is empty. With the trainer added there are two, returned in the
    // order given.
    EXPECT_TRUE(PrimarySourcesView::group(Metric::power, {SensorSlot::power, SensorSlot::heart_rate}).empty());
    EXPECT_EQ(PrimarySourcesView::group(Metric::power, {SensorSlot::trainer, SensorSlot::heart_rate,
                                                        SensorSlot::power}),
              (std::vector<SensorSlot>{SensorSlot::trainer, SensorSlot::power}));
}

TEST(SpinDownSheetRule, StatusBanners)
{
    using S = core::blecodec::SpinDownStatus;
    // No status means no banner, which is different from an unknown status: that one has a banner
    // in a neutral tone.
    EXPECT_FALSE(SpinDownSheet::statusBanner(std::nullopt));
    EXPECT_EQ(SpinDownSheet::statusBanner(S::stopPedaling)->text, "Deja de pedalear: el revavez está midiendo.");
    EXPECT_EQ(SpinDownSheet::statusBanner(S::error)->tone, ChipTone::bad);
    EXPECT_EQ(SpinDownSheet::statusBanner(S::unknown)->tone, ChipTone::neutral);
    EXPECT_EQ(SpinDownSheet::statusBanner(S::requested)->tone, ChipTone::accent);
    EXPECT_EQ(SpinDownSheet::statusBanner(S::success)->text, "Spin-down completado.");
}

} // namespace
} // namespace taldo::app::test
