/*
 * Checks what a tile shows when several devices measure the same thing. Source values are first
 * put in cycle order with the preferred one at the head; that order then decides what is shown by
 * default and what the next choice is. A choice is either one slot or a split view of all sources,
 * and it has a text form that can be parsed back. The remaining tests cover the Spanish display
 * names and the fallbacks used when a device has no usable name.
 */
#include "session/TempView.h"
#include "session/TileSources.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

using ble::SensorKind;
using ble::SensorSlot;

const SensorSlot secondMeter{SensorKind::power, 2};
const SensorSlot thirdMeter{SensorKind::power, 3};

// The slot id doubles as the display name, and the value is empty unless given.
SourceValue value(SensorSlot slot, std::optional<std::int64_t> v = {}) { return {slot, slot.id(), v}; }

TEST(TileSources, Names)
{
    EXPECT_EQ(TileSources::kindName(SensorSlot::power), "Medidor");
    EXPECT_EQ(TileSources::kindName(thirdMeter), "Medidor 3");
    EXPECT_EQ(TileSources::kindName(SensorSlot::room_temp), "Temperatura de la sala");
    EXPECT_EQ(TileSources::kindName(SensorSlot(SensorKind::heart_rate, 2)), "Pulso 2");

    // A trainer name is trimmed, including the no-break space and the line break, and joined to a
    // fixed prefix; if nothing remains, the prefix stands alone. Other devices keep their name as
    // it is, leading spaces included. An empty name becomes "Sensor" for a cadence sensor but
    // stays empty for a meter.
    EXPECT_EQ(TileSources::sourceName(SensorSlot::trainer, "   "), "Revavez");
    EXPECT_EQ(TileSources::sourceName(SensorSlot::trainer, "\u00a0R1\n"), "Revavez · R1");
    EXPECT_EQ(TileSources::sourceName(SensorSlot::cadence, ""), "Sensor");
    EXPECT_EQ(TileSources::sourceName(SensorSlot::power, ""), "");
    EXPECT_EQ(TileSources::sourceName(SensorSlot::heart_rate, "  Banda"), "  Banda");
}

TEST(TileSources, TextForm)
{
    // Parsing is exact about case and trailing spaces, and also accepts "heart_rate_alt" for the
    // second strap. Unknown slots and bytes that are not valid UTF-8 give no choice instead of an
    // error.
    const std::pair<std::string, std::optional<TileChoice>> cases[] = {
        {"split", TileChoice::split()},
        {"trainer", TileChoice::of(SensorSlot::trainer)},
        {"power_2", TileChoice::of(secondMeter)},
        {"heart_rate_alt", TileChoice::of(SensorSlot(SensorKind::heart_rate, 2))},
        {"Split", std::nullopt},
        {"", std::nullopt},
        {"split ", std::nullopt},
        {"power_9", std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TileChoice::parse(text), expected) << text;
    EXPECT_EQ(TileChoice::split().text(), "split");
    EXPECT_EQ(TileChoice::of(secondMeter).text(), "power_2");
}

TEST(TileSources, CycleOrder)
{
    const std::vector<SourceValue> sources{value(secondMeter), value(SensorSlot::trainer), value(SensorSlot::power)};
    const Primary preferSecond{secondMeter, {}};
    const auto keys = [](const std::vector<SourceValue> &list) {
        std::vector<SensorSlot> out;
        for (const auto &v : list)
            out.push_back(v.key);
        return out;
    };
    // The last argument names a slot to put at the head. Without it the preferred source leads,
    // and the rest follow in slot order. "trainer" overrides the stored preference, while
    // "cadence" is not among the sources and is ignored.
    EXPECT_EQ(keys(TileSources::cycleOrder(Channel::power, sources, preferSecond, PowerSource::trainer, std::nullopt)),
              (std::vector{secondMeter, SensorSlot::trainer, SensorSlot::power}));
    EXPECT_EQ(keys(TileSources::cycleOrder(Channel::power, sources, preferSecond, PowerSource::trainer, "trainer")),
              (std::vector{SensorSlot::trainer, SensorSlot::power, secondMeter}));
    EXPECT_EQ(keys(TileSources::cycleOrder(Channel::power, sources, preferSecond, PowerSource::trainer, "cadence")),
              (std::vector{secondMeter, SensorSlot::trainer, SensorSlot::power}));
    // No head (a channel none of the sources serves): plain slot order.
    EXPECT_EQ(keys(TileSources::cycleOrder(Channel::hr, sources, Primary::none, PowerSource::trainer, std::nullopt)),
              (std::vector{SensorSlot::trainer, SensorSlot::power, secondMeter}));
    // Duplicate keys keep their input order.
    const std::vector<SourceValue> twice{{SensorSlot::power, "b", 1}, {SensorSlot::trainer, "t", 2},
                                         {SensorSlot::power, "a", 3}};
    // For cadence a meter is preferred, so both power entries move ahead of the trainer, "b" still
    // before "a".
    const auto ordered = TileSources::cycleOrder(Channel::cadence, twice, Primary::none, PowerSource::meter, std::nullopt);
    EXPECT_EQ(ordered, (std::vector<SourceValue>{twice[0], twice[2], twice[1]}));

    EXPECT_EQ(TileSources::primarySource(Channel::cadence, {SensorSlot::trainer, SensorSlot::cadence}, Primary::none,
                                         PowerSource::trainer),
              SensorSlot::cadence);
    // A trainer alone is never the primary heart rate source, so there is no head to return.
    EXPECT_EQ(TileSources::primarySource(Channel::hr, {SensorSlot::trainer}, Primary::none, PowerSource::trainer),
              std::nullopt);
}

TEST(TileSources, ShownAndNextChoice)
{
    const auto a = value(SensorSlot::trainer, 200), b = value(SensorSlot::power, 205), c = value(secondMeter);
    const std::vector<SourceValue> three{a, b, c};
    using Shown = TileSources::Shown;
    // Split needs at least two sources; with one the tile shows it normally, and with none the
    // result is the default one.
    EXPECT_EQ(TileSources::shown({a}, TileChoice::split()), (Shown{false, {a}}));
    EXPECT_EQ(TileSources::shown(three, TileChoice::split()), (Shown{true, three}));
    EXPECT_EQ(TileSources::shown({}, TileChoice::split()), Shown{});
    EXPECT_EQ(TileSources::shown(three, TileChoice::of(c.key)), (Shown{false, {c}}));
    // A choice whose device is gone falls back to the first source, just like no choice at all.
    EXPECT_EQ(TileSources::shown(three, TileChoice::of(thirdMeter)), (Shown{false, {a}}));
    EXPECT_EQ(TileSources::shown(three, std::nullopt), (Shown{false, {a}}));

    EXPECT_EQ(TileSources::nextChoice({a}, std::nullopt), std::nullopt);
    // Having no choice counts as showing the first source, so the next step is the second. The
    // cycle runs a, b, c, split and back to a. A missing device also counts as the first, hence b
    // in the last check. A single source offers nothing to switch to.
    EXPECT_EQ(TileSources::nextChoice(three, std::nullopt), TileChoice::of(b.key));
    EXPECT_EQ(TileSources::nextChoice(three, TileChoice::of(b.key)), TileChoice::of(c.key));
    EXPECT_EQ(TileSources::nextChoice(three, TileChoice::of(c.key)), TileChoice::split());
    EXPECT_EQ(TileSources::nextChoice(three, TileChoice::split()), TileChoice::of(a.key));
    EXPECT_EQ(TileSources::nextChoice(three, TileChoice::of(thirdMeter)), TileChoice::of(b.key));
}

TEST(SensorView, LabelAndKind)
{
    SensorView v;
    v.slot = secondMeter;
    v.name = "Nombre";
    v.model = "Modelo";
    // The model wins over the name, and the name is used once the model is unset. With neither,
    // the label is empty and the caller has to supply a fallback.
    EXPECT_EQ(v.label(), "Modelo");
    EXPECT_EQ(v.kind(), SensorKind::power);
    v.model.reset();
    EXPECT_EQ(v.label(), "Nombre");
    v.name.clear();
    EXPECT_EQ(v.label(), "");
    EXPECT_EQ(TempView::none, (TempView{std::nullopt, std::nullopt, std::nullopt, std::nullopt, false}));
}

TEST(TileSources, RecordedName)
{
    const std::vector<SourceValue> sources{{SensorSlot::trainer, "Revavez · X", 200}, {SensorSlot::power, "Pedales", 205}};
    SensorView meter2{secondMeter, "Medidor dos"};
    SensorView trainer2{SensorSlot(SensorKind::trainer, 2), "nombre"};
    trainer2.model = "  Modelo ";
    SensorView blank{thirdMeter, " "};

    // With no recorded slot the first source gives the name. A given slot is looked up in the live
    // sources first, then in the sensor list, and finally named by its kind.
    EXPECT_EQ(TileSources::recordedName(std::nullopt, sources, {}), "Revavez · X");
    EXPECT_EQ(TileSources::recordedName(std::nullopt, {}, {}), std::nullopt);
    EXPECT_EQ(TileSources::recordedName(SensorSlot::power, sources, {}), "Pedales");
    EXPECT_EQ(TileSources::recordedName(secondMeter, sources, {meter2}), "Medidor dos");
    // The model replaces "nombre", and the trainer's trimming and prefix apply here too, also for
    // a second trainer.
    EXPECT_EQ(TileSources::recordedName(trainer2.slot, sources, {trainer2}), "Revavez · Modelo");
    // A name of spaces counts as missing, so the kind name with its number is used.
    EXPECT_EQ(TileSources::recordedName(thirdMeter, sources, {blank}), "Medidor 3");
    EXPECT_EQ(TileSources::recordedName(SensorSlot::heart_rate, sources, {meter2}), "Pulso");
}

} // namespace
} // namespace taldo::session
