/*
 * Checks the plain values from which the cockpit's tiles, notice line and countdown overlay are
 * drawn. The make() functions take a snapshot or an input with sizes and a colour scheme and
 * return texts, colours, fonts and flags, so no scene is needed. For power the path has two steps:
 * TileSourceDisplay turns the channel's sources and the tile's choice into a kind of figure, and
 * PowerTile::make then fills it. Text sizes come from the default layout, and fonts must be
 * registered first for the family checks.
 */
#include "app/screens/cockpit/CountdownOverlay.h"
#include "app/screens/cockpit/MetricTile.h"
#include "app/screens/cockpit/NoticeLine.h"
#include "app/screens/cockpit/PowerTile.h"
#include "app/screens/cockpit/StepTile.h"
#include "app/screens/cockpit/TargetTile.h"
#include "app/screens/cockpit/TileSourceDisplay.h"

#include "CockpitFixtures.h"
#include "design/Fonts.h"
#include "design/Tokens.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <limits>

using namespace taldo;
using namespace taldo::app;
using namespace taldo::app::testing;
using design::ColorScheme;
using design::Tokens;
using ble::SensorKind;
using ble::SensorSlot;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto darkScheme = ColorScheme::dark;
constexpr auto light = ColorScheme::light;

QColor ink200(ColorScheme s = darkScheme) { return Tokens::ink200().color(s); }

TEST(TileFrame, PanelTapAndTrailingItem)
{
    const auto plain = WorkoutTile::make({.title = "Cadencia"}, darkScheme);
    EXPECT_EQ(plain.title, "CADENCIA");
    EXPECT_EQ(plain.background, Tokens::bg100().color(darkScheme));
    EXPECT_EQ(plain.border, Tokens::line100().color(darkScheme));
    EXPECT_FALSE(plain.tappable);
    EXPECT_TRUE(plain.toolTip.isEmpty());
    EXPECT_TRUE(plain.accessibleHint.isEmpty());

    const QColor accent(200, 100, 50);
    // An accent colours the border at 0.6 alpha, and a tappable tile gains both the tooltip and
    // the shorter spoken hint; the plain tile above has neither.
    const auto tinted = WorkoutTile::make({.title = "x", .accent = accent, .tappable = true}, light);
    EXPECT_EQ(tinted.border.rgb(), accent.rgb());
    EXPECT_NEAR(tinted.border.alphaF(), 0.6, 0.01);
    EXPECT_EQ(tinted.toolTip, "Haz clic para cambiar la fuente que se muestra");
    EXPECT_EQ(tinted.accessibleHint, "Cambia la fuente que se muestra");

    // The title row has room for one trailing item. The unit wins over the accessory and the
    // accessory over the info button, so the first case, with all three asked for, shows just the
    // unit.
    struct Case { bool unit, accessory, info; bool hasUnit, hasAccessory, showsInfo; };
    for (const auto &c : {Case{true, true, true, true, false, false}, Case{false, true, true, false, true, false},
                          Case{false, false, true, false, false, true}, Case{false, false, false, false, false, false}}) {
        const auto tile = WorkoutTile::make(
            {.title = "t", .labelUnit = c.unit ? std::optional<std::string>("W") : std::nullopt,
             .accessory = c.accessory, .info = c.info},
            darkScheme);
        EXPECT_EQ(tile.hasLabelUnit, c.hasUnit);
        EXPECT_EQ(tile.hasAccessory, c.hasAccessory);
        EXPECT_EQ(tile.showsInfo, c.showsInfo) << c.unit << c.accessory << c.info;
    }
}

TEST(TileFrame, NotesAndAges)
{
    const QColor red(255, 0, 0);
    // The lead comes first although it is passed later, and it keeps the dimmed ink while the
    // given colour applies to the text after it.
    const auto both = TileNote::make("3 s", 11, red, "Media", darkScheme);
    EXPECT_EQ(both.line(), "Media \u00B7 3 s");
    EXPECT_EQ(both.leadColor, ink200());
    EXPECT_EQ(both.color, red);
    // If either part is empty the other stands alone, without the middle dot.
    EXPECT_EQ(TileNote::make("", 11, red, "Media", darkScheme).line(), "Media");
    EXPECT_EQ(TileNote::make("3 s", 11, std::nullopt, "", darkScheme).line(), "3 s");
    EXPECT_EQ(TileNote::make("3 s", 11, std::nullopt, std::nullopt, light).color, ink200(light));

    // Ages round half up, so 2.5 reads 3 and 59.5 reads 60 without turning into minutes. Absent,
    // NaN and infinite ages share one text. 1e300 is held at the largest 64-bit integer, because
    // converting a double out of range is undefined.
    struct Case { std::optional<double> age; const char *text; };
    for (const auto &c : {Case{0.4, "hace 0 s"}, Case{2.5, "hace 3 s"}, Case{59.5, "hace 60 s"},
                          Case{std::nullopt, "sin dato reciente"}, Case{notANumber, "sin dato reciente"},
                          Case{std::numeric_limits<double>::infinity(), "sin dato reciente"},
                          Case{1e300, "hace 9223372036854775807 s"}})
        EXPECT_EQ(ageText(c.age), c.text);
}

TEST(MetricTileFace, CurrentStaleAndMissing)
{
    const auto text = cockpitText();
    const std::vector<std::string> info{"Media de 3 s"};
    MetricTile::Input current{.title = "Cadencia", .value = "92", .unit = "rpm", .size = 40,
                              .accessibilitySource = ", fuente Sensor", .info = info};
    auto tile = MetricTile::make(current, text, darkScheme);
    EXPECT_EQ(tile.figure, MonoFigure::make("92", "rpm", 40, std::nullopt, 0.4));
    EXPECT_EQ(tile.accessibleName, "Cadencia: 92 rpm, fuente Sensor");
    EXPECT_TRUE(tile.frame.showsInfo);
    EXPECT_EQ(tile.info, QStringList{"Media de 3 s"});
    EXPECT_FALSE(tile.note.shown);

    // Without a value but with a latest reading the tile is stale: it shows that reading dimmed,
    // an age dot takes the info button's place, and the age replaces the footnote.
    auto staleInput = current;
    staleInput.value.reset();
    staleInput.latest = "88";
    staleInput.age = 12.4;
    staleInput.footnote = "ignored";
    tile = MetricTile::make(staleInput, text, darkScheme);
    EXPECT_TRUE(tile.stale);
    EXPECT_EQ(tile.figure, MonoFigure::make("88", "rpm", 40, ink200(), 0.4));
    EXPECT_TRUE(tile.frame.hasAccessory);
    EXPECT_FALSE(tile.frame.showsInfo);
    EXPECT_TRUE(tile.info.isEmpty());
    EXPECT_EQ(tile.dotSize, 0.5 * text.label);
    EXPECT_EQ(tile.note.line(), "hace 12 s");
    EXPECT_EQ(tile.accessibleName, "Cadencia: 88 rpm, fuente Sensor");
    // A stale reading of unknown age keeps its figure; the note says so in words and the dot gets
    // no age.
    staleInput.age.reset();
    EXPECT_EQ(MetricTile::make(staleInput, text, darkScheme).note.line(), "sin dato reciente");
    EXPECT_FALSE(MetricTile::make(staleInput, text, darkScheme).dotAge.isValid());

    // With neither value nor latest reading there is a dash without unit. Nothing is stale, so the
    // info button and the footnote stay, and the spoken name still carries the unit.
    auto missing = current;
    missing.value.reset();
    missing.footnote = "3 s";
    missing.accessibilitySource = "";
    tile = MetricTile::make(missing, text, darkScheme);
    EXPECT_EQ(tile.figure.shownText(), "—");
    EXPECT_FALSE(tile.figure.unit.isValid());
    EXPECT_EQ(tile.figure.color.value<QColor>(), ink200());
    EXPECT_FALSE(tile.frame.hasAccessory);
    EXPECT_TRUE(tile.frame.showsInfo);
    EXPECT_EQ(tile.note.line(), "3 s");
    EXPECT_EQ(tile.accessibleName, "Cadencia: sin dato rpm");

    // Halves win over the stale state the input would otherwise give. The unit moves up beside the
    // title, since the columns carry bare numbers, and that in turn pushes out the info button.
    auto split = staleInput;
    split.footnote = "kept";
    split.halves = std::vector<SplitHalf>{{"90", "Sensor", std::nullopt}, {std::nullopt, "Revavez", std::nullopt}};
    tile = MetricTile::make(split, text, darkScheme);
    EXPECT_TRUE(tile.frame.hasLabelUnit);
    EXPECT_EQ(tile.frame.labelUnit, "rpm");
    EXPECT_FALSE(tile.frame.showsInfo);
    EXPECT_EQ(tile.note.line(), "kept") << "a stale split keeps its footnote";
    EXPECT_EQ(tile.halves.accessibleName, "Sensor 90, Revavez sin dato");
}

TEST(SplitHalvesFace, SizesAndColumns)
{
    const auto text = cockpitText();
    const std::vector<SplitHalf> three{{"200", "Revavez", QColor(1, 2, 3)}, {std::nullopt, "Medidor", QColor(1, 2, 3)},
                                       {"201", "Medidor 2", std::nullopt}};
    const auto at40 = SplitHalves::make(three, 40, text, darkScheme);
    // The halves' figures are 0.62 of the tile's size: 40 gives 24.8.
    EXPECT_DOUBLE_EQ(at40.valueSize, 24.8);
    // The gap is 0.12 of the size but at least 6: 40 would give 4.8 and is raised, 80 gives 9.6.
    EXPECT_DOUBLE_EQ(at40.gap, 6);
    EXPECT_DOUBLE_EQ(SplitHalves::make(three, 80, text, darkScheme).gap, 9.6);
    ASSERT_EQ(at40.columns.size(), 3);
    EXPECT_EQ(at40.columns[0].value<SplitColumn>().figure.color.value<QColor>(), QColor(1, 2, 3));
    const auto missing = at40.columns[1].value<SplitColumn>().figure;
    EXPECT_EQ(missing.shownText(), "—");
    EXPECT_EQ(missing.color.value<QColor>(), ink200()) << "a half without value is dimmed";
    // A half with a value but no tint leaves the colour unset instead of choosing one here.
    EXPECT_FALSE(at40.columns[2].value<SplitColumn>().figure.color.isValid());
    EXPECT_EQ(at40.divider, Tokens::line200().color(darkScheme));
}

session::Snapshot withSources(std::vector<session::SourceValue> power)
{
    auto s = running();
    s.channels[session::Channel::power] = std::move(power);
    return s;
}

// The expected values list, in order, the figure, the slot, the text, the backup flag and whether
// tapping can cycle through sources.
TEST(TileSourceDisplayRules, ChoicesAndBackups)
{
    using session::Channel;
    using session::TileChoice;
    const SensorSlot trainer = SensorSlot::trainer;
    const SensorSlot meter(SensorKind::power, 1);
    const session::SourceValue a{trainer, "Revavez R1", 210};
    const session::SourceValue b{meter, "Assioma", std::nullopt};

    // With no sources and nothing active there is no name to show, so the text stays empty instead
    // of holding a placeholder.
    auto none = running();
    auto d = TileSourceDisplay::make(Channel::power, none, std::nullopt);
    EXPECT_EQ(d, (TileSourceDisplay{TileSourceDisplay::Recorded{}, std::nullopt, std::nullopt, false, false}));
    none.active[session::Metric::power] = trainer;
    d = TileSourceDisplay::make(Channel::power, none, std::nullopt);
    EXPECT_EQ(d.slot, trainer);
    EXPECT_EQ(d.text, "Revavez") << "the kind name when nothing else names it";

    auto one = withSources({a});
    one.active[session::Metric::power] = trainer;
    // A split needs two sources. With one, the choice falls back to the recorded figure, and the
    // name has no arrow because there is nothing to cycle to.
    d = TileSourceDisplay::make(Channel::power, one, TileChoice::split());
    EXPECT_EQ(d.figure, TileSourceDisplay::Figure(TileSourceDisplay::Recorded{}));
    EXPECT_FALSE(d.cycles);
    EXPECT_EQ(d.text, "Revavez R1");

    auto two = withSources({a, b});
    two.active[session::Metric::power] = trainer;
    d = TileSourceDisplay::make(Channel::power, two, TileChoice::split());
    EXPECT_EQ(d, (TileSourceDisplay{TileSourceDisplay::Split{{a, b}}, std::nullopt, std::nullopt, false, true}));
    // The chosen source is shown even though it has no value at the moment; the figure stays empty
    // instead of borrowing the recorded one.
    d = TileSourceDisplay::make(Channel::power, two, TileChoice::of(meter));
    EXPECT_EQ(d, (TileSourceDisplay{TileSourceDisplay::Chosen{std::nullopt}, meter, "\u21C4 Assioma", false, true}));
    // Slot 3 is not among the channel's sources, as when a chosen sensor is gone, so the tile
    // returns to the recorded source.
    d = TileSourceDisplay::make(Channel::power, two, TileChoice::of(SensorSlot(SensorKind::power, 3)));
    EXPECT_EQ(d, (TileSourceDisplay{TileSourceDisplay::Recorded{}, trainer, "\u21C4 Revavez R1", false, true}));

    // A backup of another metric must not mark the power tile; the flag and its text appear once
    // power has an entry of its own.
    two.failover.backups = {{session::Metric::cadence, "Cadencia: revavez"}};
    EXPECT_FALSE(TileSourceDisplay::make(Channel::power, two, std::nullopt).backup);
    two.failover.backups.push_back({session::Metric::power, "Potencia: revavez"});
    d = TileSourceDisplay::make(Channel::power, two, std::nullopt);
    EXPECT_TRUE(d.backup);
    EXPECT_EQ(d.text, "\u21C4 Respaldo \u00B7 Revavez R1");
    // Cadence has a backup entry here too, but the snapshot holds neither an active source nor
    // channel values for it, and its tile is not marked.
    EXPECT_FALSE(TileSourceDisplay::make(Channel::cadence, two, std::nullopt).backup);
}

core::TrainerProgram ftpProgram(double ftp)
{
    core::TrainerProgram p;
    p.ftp_used_w = ftp;
    return p;
}

TEST(PowerTileFace, ZonesTintAndBand)
{
    const auto text = cockpitText();
    const TileSourceDisplay recorded;
    struct Case { double w; std::optional<ZoneRef> zone; const char *label; };
    // At an FTP of 250 W, 150 W is exactly 60 % and already zone 2, while 149 W is 59.6 % and zone
    // 1. However high the power, the zone stays at 6 of 7.
    for (const auto &c : {Case{149, ZoneRef{1, 7}, "Z1"}, Case{150, ZoneRef{2, 7}, "Z2"},
                          Case{297.5, ZoneRef{6, 7}, "Z6"}, Case{2000, ZoneRef{6, 7}, "Z6"}}) {
        auto s = running();
        s.power3s = c.w;
        const auto tile = PowerTile::make(s, ftpProgram(250), 80, text, recorded, false, darkScheme);
        EXPECT_EQ(tile.zone, c.zone) << c.w;
        EXPECT_EQ(tile.band.label, c.label);
        EXPECT_EQ(tile.frame.background, Tokens::zoneSoft(c.zone->index, 7, darkScheme));
        EXPECT_EQ(tile.frame.border.rgb(), Tokens::zoneColor(c.zone->index, 7, darkScheme).rgb());
    }

    core::TrainerProgram zoned;
    for (auto [name, lo] : {std::pair{"Recuperación", 0.0}, {"Tempo", 150.0}, {"Umbral", 200.0}})
        zoned.power_zones.push_back({name, lo, std::nullopt});
    zoned.ftp_used_w = 250;
    // Own zones win over the FTP and are chosen by their lower bound, which belongs to the zone.
    // The raw power is compared, so 149.9 W stays in the first zone though it would round to 150;
    // negative power falls in the first zone as well.
    for (const auto &c : {Case{149.9, ZoneRef{1, 3}, "RECUPERACIÓN"}, Case{150, ZoneRef{2, 3}, "TEMPO"},
                          Case{500, ZoneRef{3, 3}, "UMBRAL"}, Case{-20, ZoneRef{1, 3}, "RECUPERACIÓN"}}) {
        auto s = running();
        s.power3s = c.w;
        const auto tile = PowerTile::make(s, zoned, 80, text, recorded, false, darkScheme);
        EXPECT_EQ(tile.zone, c.zone) << c.w;
        EXPECT_EQ(tile.band.label, c.label);
    }

    // Neither zones nor FTP: no tint; a source text becomes a note, a backup's in atacama.
    auto s = running();
    s.power3s = 200;
    TileSourceDisplay backup;
    backup.text = "Respaldo \u00B7 Revavez";
    backup.backup = true;
    // Without a zone the band would have nothing to show beside the source, so it is hidden and
    // the text moves to a note.
    auto tile = PowerTile::make(s, core::TrainerProgram{}, 80, text, backup, false, light);
    EXPECT_EQ(tile.zone, std::nullopt);
    EXPECT_EQ(tile.frame.background, Tokens::bg100().color(light));
    EXPECT_FALSE(tile.band.shown);
    EXPECT_EQ(tile.sourceNote.line(), "Respaldo \u00B7 Revavez");
    EXPECT_EQ(tile.sourceNote.color, Tokens::atacama().color(light));
    // With no zone and no source text the band stays as a plain neutral bar with no minimum width,
    // since no text competes with it.
    tile = PowerTile::make(s, core::TrainerProgram{}, 80, text, recorded, false, light);
    EXPECT_TRUE(tile.band.shown);
    EXPECT_EQ(tile.band.barColor, Tokens::line200().color(light));
    EXPECT_TRUE(tile.band.label.isEmpty());
    EXPECT_TRUE(tile.band.trailing.isEmpty());
    EXPECT_EQ(tile.band.barMinimumWidth, 0);

    // With a zone the band's trailing text gets its dot; without, it stands alone and keeps 3 × size of bar.
    TileSourceDisplay named;
    named.text = "\u21C4 Revavez";
    // The spoken name drops the arrow and says the source in words.
    tile = PowerTile::make(s, ftpProgram(250), 80, text, named, false, darkScheme);
    EXPECT_EQ(tile.band.trailing, "\u00B7 \u21C4 Revavez");
    EXPECT_EQ(tile.accessibleName, "Potencia de 3 segundos: 200 W, fuente Revavez");
    const auto band = ZoneBand::make(std::nullopt, {}, 14, "Medidor", std::nullopt, darkScheme);
    EXPECT_EQ(band.trailing, "Medidor");
    // The bar's minimum width is 3 × 14 = 42.
    EXPECT_DOUBLE_EQ(band.barMinimumWidth, 42);
    // The bar is 0.4 of the text size high but at least 6: 14 would give 5.6 and is raised, 20
    // gives 8.
    EXPECT_DOUBLE_EQ(band.barHeight, 6);
    EXPECT_DOUBLE_EQ(ZoneBand::make(ZoneRef{4, 7}, {}, 20, std::nullopt, std::nullopt, darkScheme).barHeight, 8);
    EXPECT_DOUBLE_EQ(band.height, 14 * 1.3);
}

TEST(PowerTileFace, Figures)
{
    const auto text = cockpitText();
    const TileSourceDisplay recorded;
    auto s = running();
    // 249.5 rounds up to 250 in both the figure and the spoken name.
    s.power3s = 249.5;
    auto tile = PowerTile::make(s, ftpProgram(250), 80, text, recorded, true, darkScheme);
    EXPECT_EQ(tile.figure, MonoFigure::make("250", "W", 80, std::nullopt));
    EXPECT_EQ(tile.accessibleName, "Potencia de 3 segundos: 250 W");
    EXPECT_TRUE(tile.hasDot);
    EXPECT_TRUE(tile.frame.tappable);
    EXPECT_FALSE(tile.figureNote.shown);

    // NaN and infinity count as no value. No latest power is set yet, so there is nothing to fall
    // back on and the tile shows a dash with no zone, and the dot gets no age.
    for (double bad : {notANumber, std::numeric_limits<double>::infinity()}) {
        s.power3s = bad;
        s.dataAge_s = bad;
        tile = PowerTile::make(s, ftpProgram(250), 80, text, recorded, false, darkScheme);
        EXPECT_EQ(tile.figure.shownText(), "—");
        EXPECT_EQ(tile.figureNote.line(), "sin dato");
        EXPECT_EQ(tile.zone, std::nullopt);
        EXPECT_EQ(tile.accessibleName, "Potencia de 3 segundos: —");
        EXPECT_FALSE(tile.dotAge.isValid());
    }
    // With the 3-second power gone, the latest reading of 180 W is shown dimmed, with its age of
    // 4.4 s rounded to 4.
    s.power3s.reset();
    s.latest.power_w = 180;
    s.dataAge_s = 4.4;
    tile = PowerTile::make(s, ftpProgram(250), 80, text, recorded, false, darkScheme);
    EXPECT_EQ(tile.figure, MonoFigure::make("180", "W", 80, ink200()));
    EXPECT_EQ(tile.figureNote.line(), "hace 4 s");

    TileSourceDisplay chosen{TileSourceDisplay::Chosen{std::nullopt}, SensorSlot(SensorKind::power, 1), "\u21C4 Assioma",
                             false, true};
    s.power3s = 200;
    // The recorded power is 200 W and a latest reading of 180 W is still set, yet neither replaces
    // the chosen source's missing value.
    tile = PowerTile::make(s, ftpProgram(250), 80, text, chosen, true, darkScheme);
    EXPECT_EQ(tile.figure.shownText(), "—");
    EXPECT_FALSE(tile.figure.unit.isValid());
    EXPECT_EQ(tile.zone, std::nullopt) << "the chosen source's value decides the zone";
    EXPECT_FALSE(tile.hasDot);
    EXPECT_EQ(tile.accessibleName, "Potencia de 3 segundos: —, fuente Assioma");

    TileSourceDisplay split{TileSourceDisplay::Split{{{SensorSlot::trainer, "R1", 150},
                                                     {SensorSlot(SensorKind::power, 1), "Assioma", std::nullopt}}},
                            std::nullopt, std::nullopt, false, true};
    s.power3s = 297.5;
    // Two zones appear at once: the tile is tinted by the recorded 297.5 W, zone 6, while the
    // first half is coloured by its own 150 W, zone 2.
    tile = PowerTile::make(s, ftpProgram(250), 80, text, split, true, darkScheme);
    EXPECT_EQ(tile.frame.labelUnit, "W");
    EXPECT_EQ(tile.zone, (ZoneRef{6, 7})) << "the tint follows the 3-second power";
    ASSERT_EQ(tile.halves.columns.size(), 2);
    const auto first = tile.halves.columns[0].value<SplitColumn>();
    // Columns show the kind of source instead of the device's name, which is R1 here.
    EXPECT_EQ(first.name, "Revavez");
    EXPECT_EQ(first.figure.shownText(), "150");
    EXPECT_FALSE(first.figure.unit.isValid());
    EXPECT_EQ(first.figure.color.value<QColor>(), Tokens::zoneColor(2, 7, darkScheme));
    EXPECT_EQ(tile.halves.columns[1].value<SplitColumn>().name, "Medidor");
}

TEST(TargetTileFace, WattsAndDifference)
{
    const auto text = cockpitText();
    struct Case { std::optional<std::int64_t> setpoint, target; std::optional<double> p3; const char *delta; bool good; };
    // The difference counts as good within 5 % of the target, or within 5 W if that is more: for
    // 250 W the limit is 12.5, so 12 passes and 13 does not, and for 80 W it is 5. The set point
    // wins over the step's target, and without a finite power no difference is shown.
    for (const auto &c : {Case{250, {}, 262, "+12 W", true}, Case{250, {}, 263, "+13 W", false},
                          Case{80, {}, 85, "+5 W", true}, Case{80, {}, 74, "\u22126 W", false},
                          Case{{}, 80, 74, "\u22126 W", false}, Case{250, 80, 262, "+12 W", true},
                          Case{250, {}, std::nullopt, "", false}, Case{250, {}, notANumber, "", false}}) {
        auto s = running();
        s.player.setpoint = c.setpoint;
        s.player.target = c.target;
        s.power3s = c.p3;
        const auto tile = TargetTile::make(s, 80, text, darkScheme);
        EXPECT_EQ(tile.delta, c.delta);
        // The colour is checked just where a difference is shown; without one the good flag in the
        // table has no meaning.
        if (!tile.delta.isEmpty()) {
            EXPECT_EQ(tile.deltaColor, c.good ? Tokens::good().color(darkScheme) : Tokens::atacama().color(darkScheme)) << c.delta;
        }
        EXPECT_EQ(tile.figure.unit, QVariant("W"));
    }
    auto s = running();
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).figure, MonoFigure::make(std::nullopt, "W", 80, std::nullopt));
    // The percent sign follows a narrow no-break space, so the number and the sign stay on one
    // line.
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).modeLine.line(), "ERG \u00B7 100\u202F%");
    s.player.intensityPct = 105;
    s.player.offsetW = 10;
    s.player.spiral = true;
    // The offset and the protection are appended when set; the line above, with both at their
    // defaults, omits them.
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).modeLine.line(), "ERG \u00B7 105\u202F% \u00B7 +10 W \u00B7 protección");
}

// Once a workout's last step is over, an ERG ride has no set point left and
// the trainer rides on at the ride's grade: the tile names that mode. A free
// ride (no step ever) and the other modes keep their own.
TEST(TargetTileFace, PastTheLastStepErgRidesOnAtTheGrade)
{
    const auto text = cockpitText();
    using store::ControlMode;
    // A missing current step means two things: with a step index above 0 the program has ended,
    // and with index 0 there never was one. Just the first case turns ERG into grade mode.
    struct Case {
        const char *what;
        ControlMode mode;
        std::int64_t step;
        bool current;
        ControlMode inForce;
        const char *modeLine;
    };
    const Case cases[] = {
        {"ERG past the end", ControlMode::erg, 3, false, ControlMode::sim, "Pendiente \u00B7 100\u202F%"},
        {"ERG on a step", ControlMode::erg, 2, true, ControlMode::erg, "ERG \u00B7 100\u202F%"},
        {"ERG in a free ride", ControlMode::erg, 0, false, ControlMode::erg, "ERG \u00B7 100\u202F%"},
        {"resistance past the end", ControlMode::resistance, 3, false, ControlMode::resistance,
         "Resistencia \u00B7 100\u202F%"},
        {"free past the end", ControlMode::free, 3, false, ControlMode::free, "Libre \u00B7 100\u202F%"},
    };
    for (const Case &c : cases) {
        auto s = running();
        s.mode = c.mode;
        s.player.step = c.step;
        if (c.current)
            s.current = step("work", 300);
        s.grade = 1.5;
        EXPECT_EQ(TargetTile::modeInForce(s), c.inForce) << c.what;
        const auto tile = TargetTile::make(s, 80, text, darkScheme);
        EXPECT_EQ(tile.modeLine.line(), QString::fromUtf8(c.modeLine)) << c.what;
        if (c.inForce == ControlMode::sim) {
            EXPECT_EQ(tile.figure, MonoFigure::make("1,5", "%", 80, std::nullopt)) << c.what;
        }
    }
}

TEST(TargetTileFace, ModesAndTrainerLine)
{
    const auto text = cockpitText();
    using store::ControlMode;
    auto s = running();
    s.mode = ControlMode::free;
    auto current = step("work", 300);
    // In free mode the step's lower bound serves as the target: 199.5 shows as 200, and riding at
    // 190 W reads 10 W below it.
    current.target_lo_w = 199.5;
    current.target_hi_w = 240;
    s.current = current;
    s.power3s = 190;
    auto tile = TargetTile::make(s, 80, text, darkScheme);
    EXPECT_EQ(tile.figure.shownText(), "200");
    EXPECT_EQ(tile.delta, "\u221210 W");
    EXPECT_EQ(tile.modeLine.line(), "Libre \u00B7 objetivo del paso");

    s.current = step("free");
    tile = TargetTile::make(s, 80, text, darkScheme);
    // Words are set at 0.7 of the figure size, 80 to 56, and carry no unit. A free step says so,
    // whereas no step at all gives a dash.
    EXPECT_EQ(tile.figure, MonoFigure::make("libre", std::nullopt, 56, std::nullopt));
    s.current.reset();
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).figure.shownText(), "—");

    // In free mode the trainer line ignores the control text it was given; the same text appears
    // again once the mode is sim.
    s.effectiveControl = "Pendiente 0,0 %";
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).trainerLine.line(), "Revavez: libre");
    s.mode = ControlMode::sim;
    s.grade = 2.5;
    tile = TargetTile::make(s, 80, text, darkScheme);
    EXPECT_EQ(tile.figure, MonoFigure::make("2,5", "%", 80, std::nullopt));
    EXPECT_EQ(tile.trainerLine.line(), "Revavez: Pendiente 0,0 %");
    // A grade or resistance that is not finite is treated as missing, so no such number is ever
    // formatted.
    s.grade = notANumber;
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).figure.shownText(), "—");
    s.mode = ControlMode::resistance;
    s.resistance = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).figure.shownText(), "—");
    s.resistance = 42.4;
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).figure.shownText(), "42");
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).modeLine.line(), "Resistencia \u00B7 100\u202F%");

    s.maxEffortStep = true;
    auto effort = step("work", 60);
    effort.all_out = true;
    effort.target_lo_w = 300;
    effort.target_hi_w = 400;
    s.current = effort;
    tile = TargetTile::make(s, 80, text, darkScheme);
    // A maximum effort shows the step's whole range, unit included, as one text at the reduced
    // size. The target is a reference here, so the chip names the mode that is in force instead.
    EXPECT_EQ(tile.figure, MonoFigure::make("300\u2013400 W", std::nullopt, 56, std::nullopt));
    EXPECT_EQ(tile.modeLine.line(), "Esfuerzo máximo \u00B7 objetivo de referencia");
    EXPECT_EQ(tile.chip, "Resistencia");
    EXPECT_TRUE(tile.frame.hasAccessory);
    s.mode = ControlMode::sim;
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).chip, "Pendiente");
    // Without a current step the figure falls back to the mode's, but the
    // line still says a maximum effort runs.
    s.mode = ControlMode::erg;
    s.current.reset();
    s.player.setpoint = 250;
    tile = TargetTile::make(s, 80, text, darkScheme);
    EXPECT_EQ(tile.figure.shownText(), "250");
    EXPECT_EQ(tile.modeLine.line(), "Esfuerzo máximo \u00B7 objetivo de referencia");
    // In ERG mode the chip also reads resistance, not ERG.
    EXPECT_EQ(tile.chip, "Resistencia");

    s = running();
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).trainerLine.line(), "Revavez: sin control");
    EXPECT_FALSE(TargetTile::make(s, 80, text, darkScheme).mismatchDot);
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).trainerLine.color, ink200());
    // A mismatch turns on the dot and recolours the trainer line, but leaves its words as they
    // are.
    s.controlMismatch = true;
    tile = TargetTile::make(s, 80, text, darkScheme);
    EXPECT_TRUE(tile.mismatchDot);
    EXPECT_EQ(tile.trainerLine.color, Tokens::atacama().color(darkScheme));
    EXPECT_DOUBLE_EQ(tile.dotSize, text.note * 0.5);
}

TEST(StepTileFace, Cases)
{
    const auto text = cockpitText();
    auto rest = step("rest", 120);
    // A name of blanks counts as no name, so the title falls back to the word for the step's kind.
    rest.name = "  ";
    auto work = ergStep(300, 250);
    work.cadence_lo = 90;
    work.cadence_hi = 100;
    // A null unit stands for a figure without one. The steps field is the program's number of
    // steps, which tells a ride past its end, with 12, from a free ride, with 0.
    struct Case {
        const char *name;
        std::optional<core::ProgramStep> current, next;
        std::optional<std::int64_t> remaining;
        core::PlayerStatus status;
        std::int64_t steps, elapsed;
        const char *title, *figure, *unit, *note;
        double size;
        const char *spoken;
    };
    using core::PlayerStatus;
    // With time remaining the clock counts down, 75 s as 1:15; an open step or extra time counts
    // up from stepElapsed. Clocks are set at 0.9 of the size, 72 of 80, and the words for done and
    // free ride at the full 80.
    for (const auto &c : std::vector<Case>{
             {"timed", rest, work, 75, PlayerStatus::running, 3, 45, "PASO · RECUPERACIÓN", "1:15", "resta",
              "próximo: Trabajo · 5' · 250 W · 90–100 rpm", 72,
              "Paso · Recuperación: 1:15 resta, próximo: Trabajo · 5' · 250 W · 90–100 rpm"},
             {"open", step("free"), std::nullopt, std::nullopt, PlayerStatus::running, 3, 130, "PASO · LIBRE", "2:10",
              "en paso", "próximo: —", 72, "Paso · Libre: 2:10 en paso, próximo: —"},
             {"extra", std::nullopt, std::nullopt, std::nullopt, PlayerStatus::running, 12, 65, "PASO · EXTRA", "1:05",
              "extra", "próximo: —", 72, "Paso · Extra: 1:05 extra, próximo: —"},
             {"done", std::nullopt, std::nullopt, std::nullopt, PlayerStatus::done, 12, 65, "PASO", "Fin", nullptr,
              "próximo: —", 80, "Paso: Fin, próximo: —"},
             {"free ride", std::nullopt, std::nullopt, std::nullopt, PlayerStatus::running, 0, 65, "PASO", "Libre",
              nullptr, "próximo: —", 80, "Paso: Libre, próximo: —"},
         }) {
        auto s = running();
        s.current = c.current;
        s.next = c.next;
        s.remaining = c.remaining;
        s.player.status = c.status;
        s.player.stepElapsed = c.elapsed;
        const auto tile = StepTile::make(s, c.steps, 80, text, darkScheme);
        EXPECT_EQ(tile.frame.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(tile.figure.shownText(), c.figure) << c.name;
        // The null pointer is checked first and mapped to an invalid QVariant, which is what a
        // figure without a unit holds.
        EXPECT_EQ(tile.figure.unit, c.unit ? QVariant(c.unit) : QVariant()) << c.name;
        EXPECT_DOUBLE_EQ(tile.figure.size, c.size) << c.name;
        EXPECT_EQ(tile.note.line(), QString::fromUtf8(c.note)) << c.name;
        EXPECT_EQ(tile.accessibleName, QString::fromUtf8(c.spoken)) << c.name;
    }
}

// The target tile is read as one element, its parts in the order they show:
// the figure, the difference, the mode line, the trainer line, the effort's
// chip and the warning of its dot.
TEST(TargetTileFace, ReadAsOneElement)
{
    const auto text = cockpitText();
    auto s = running();
    s.player.setpoint = 125;
    s.power3s = 129;
    s.effectiveControl = "ERG 125 W";
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).accessibleName,
              "Objetivo: 125 W, +4 W, ERG \u00B7 100\u202F%, Revavez: ERG 125 W");
    // Losing the power drops the difference from the spoken text altogether, with no empty part or
    // doubled comma left behind.
    s.power3s.reset();
    s.effectiveControl.reset();
    s.controlMismatch = true;
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).accessibleName,
              "Objetivo: 125 W, ERG \u00B7 100\u202F%, Revavez: sin control, El revavez no confirmó el último comando");
    // A missing target is spoken as words, not as the dash that is drawn.
    s.player.setpoint.reset();
    s.controlMismatch = false;
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).accessibleName,
              "Objetivo: sin dato, ERG \u00B7 100\u202F%, Revavez: sin control");
    s.maxEffortStep = true;
    auto effort = step("work", 60);
    effort.all_out = true;
    effort.target_lo_w = 300;
    effort.target_hi_w = 400;
    s.current = effort;
    EXPECT_EQ(TargetTile::make(s, 80, text, darkScheme).accessibleName,
              "Objetivo: 300\u2013400 W, Esfuerzo máximo \u00B7 objetivo de referencia, Revavez: sin control, Resistencia");
}

TEST(NoticeLineFace, TonesCaseAndSizes)
{
    using design::ChipTone;
    struct Case { ChipTone tone; const design::TokenColor &token; };
    for (auto scheme : {darkScheme, light})
        for (const auto &c : {Case{ChipTone::neutral, Tokens::ink100()}, Case{ChipTone::accent, Tokens::pacifico()},
                              Case{ChipTone::good, Tokens::good()}, Case{ChipTone::warn, Tokens::atacama()},
                              Case{ChipTone::bad, Tokens::villarrica()}})
            EXPECT_EQ(NoticeLine::make("x", c.tone, 14, scheme).color, c.token.color(scheme)) << c.token.name;
    // The drawn text is in capitals, accents included, while the spoken one keeps its case.
    const auto line = NoticeLine::make("Pausa automática: retoma pedaleando.", ChipTone::warn, 14, darkScheme);
    EXPECT_EQ(line.text, "PAUSA AUTOMÁTICA: RETOMA PEDALEANDO.");
    EXPECT_EQ(line.accessibleName, "Pausa automática: retoma pedaleando.");
    EXPECT_DOUBLE_EQ(line.barWidth, 3);
    // The bar is 1.3 times the text size, 14 to 18.2, and the tracking 0.08 times, 14 to 1.12.
    EXPECT_DOUBLE_EQ(line.barHeight, 18.2);
    EXPECT_DOUBLE_EQ(line.tracking, 1.12);
}

TEST(CountdownOverlayFace, CasesAndMinimumSizes)
{
    auto text = cockpitText();
    // A small title size makes the minimum font sizes take effect; with the layout's own value
    // these checks might not reach them.
    text.title = 10;
    auto work = ergStep(300, 250);
    EXPECT_FALSE(CountdownOverlay::make(std::nullopt, 60, text, darkScheme).shown);

    auto overlay = CountdownOverlay::make(Countdown::number(3, work), 60, text, darkScheme);
    EXPECT_TRUE(overlay.shown);
    EXPECT_EQ(overlay.first, "3");
    EXPECT_EQ(overlay.second, "Próximo: Trabajo · 5' · 250 W");
    // The number is 1.6 times the given size but at least 160: 60 would give 96 and is raised,
    // while 150 gives 240.
    EXPECT_DOUBLE_EQ(overlay.firstFont.pixelSize(), 160);
    EXPECT_DOUBLE_EQ(overlay.secondFont.pixelSize(), 18);
    // QFontInfo reports the font actually matched, so an unregistered family would show up here.
    EXPECT_EQ(QFontInfo(overlay.firstFont).family(), QString::fromUtf8(design::Fonts::monoFamily.data()));
    EXPECT_DOUBLE_EQ(CountdownOverlay::make(Countdown::number(3, work), 150, text, darkScheme).firstFont.pixelSize(), 240);

    auto umbral = work;
    umbral.name = "Umbral";
    // On entering a step its name becomes the large line, and the second line drops it and keeps
    // just the duration and the power.
    overlay = CountdownOverlay::make(Countdown::entered(umbral), 60, text, darkScheme);
    EXPECT_EQ(overlay.first, "UMBRAL");
    EXPECT_EQ(overlay.second, "5' · 250 W");
    EXPECT_DOUBLE_EQ(overlay.firstFont.pixelSize(), 64);
    EXPECT_EQ(QFontInfo(overlay.firstFont).family(), QString::fromUtf8(design::Fonts::displayFamily.data()));
    auto cool = step("cooldown", 300);
    cool.name = " ";
    EXPECT_EQ(CountdownOverlay::make(Countdown::entered(cool), 60, text, darkScheme).first, "VUELTA A LA CALMA");

    // The extra-time message is a sentence, so it has a lower minimum of 24 and no second line.
    overlay = CountdownOverlay::make(Countdown::extra(), 60, text, light);
    EXPECT_EQ(overlay.first, "Sesión completa · sigue pedaleando o pulsa Terminar");
    EXPECT_TRUE(overlay.second.isEmpty());
    EXPECT_DOUBLE_EQ(overlay.firstFont.pixelSize(), 24);
    EXPECT_EQ(overlay.dim, Tokens::overlay().color(light));
}

} // namespace
