/*
 * Checks the texts and colours that the ride tiles and the strip below them derive from a session
 * snapshot. Each test fills in just the snapshot fields its rule reads, calls the static builders
 * and compares the returned values, so no window is drawn. For the tiles, the source choice
 * decides between the recorded figure, one sensor's own value and a split view. Expected colours
 * come from the design tokens in the dark scheme, and expected figures use Spanish wording and
 * decimal commas.
 */
#include "app/screens/workout/RideStrip.h"
#include "app/screens/workout/RideTiles.h"

#include "app/cockpit/CockpitFixtures.h"
#include "RideFixtures.h"
#include "session/CockpitWords.h"
#include "design/Tokens.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using design::ColorScheme;
using design::Tokens;
using session::Channel;
using app::testing::view;

namespace {

const ColorScheme dark = ColorScheme::dark;
const ble::SensorSlot cadenceSensor{ble::SensorKind::cadence, 1};
const ble::SensorSlot tileStrap{ble::SensorKind::heart_rate, 1};

// The trainer's own 60 matches no rpm used in these tests, so a tile that took the wrong source
// would fail.
session::Snapshot withCadence(std::optional<std::int64_t> rpm, std::optional<double> lo, std::optional<double> hi)
{
    session::Snapshot s;
    s.reading.cadence_rpm = rpm;
    auto step = app::testing::ergStep(300, 200);
    step.cadence_lo = lo;
    step.cadence_hi = hi;
    s.current = step;
    // The sensor is the second source, so choosing it shows its own value.
    s.channels[Channel::cadence] = {{ble::SensorSlot::trainer, "Revavez", 60}, {cadenceSensor, "Cadencia", rpm}};
    return s;
}

// Flattens each entry to "label=value detail [note]". A missing value prints as ∅, which keeps it
// apart from the — that the strip itself writes for a value that is not a number.
std::vector<std::string> texts(const std::vector<StripMetric> &strip)
{
    std::vector<std::string> out;
    for (const auto &m : strip)
        out.push_back(m.label + "=" + m.value.value_or("∅") + (m.detail ? " " + *m.detail : "") + " [" +
                      m.note.value_or("") + "]");
    return out;
}

} // namespace

TEST(RideTiles, CadenceBandAgainstTheStepRange)
{
    const std::optional<session::TileChoice> sensor = session::TileChoice::of(cadenceSensor);
    struct Case {
        std::optional<std::int64_t> rpm;
        std::optional<double> lo, hi;
        std::optional<QColor> color;
        std::optional<std::string> lead;
    };
    const QColor good = Tokens::good().color(dark), warn = Tokens::atacama().color(dark);
    // The range has a tolerance of 2 rpm at both ends: for 90–100, 88 and 102 are still good while
    // 87 and 103 warn. With only a lower limit of 72, 70 is good and 69 warns. Without limits
    // there is neither colour nor target text.
    const Case cases[] = {
        {88, 90, 100, good, "objetivo 90–100 rpm"}, {87, 90, 100, warn, "objetivo 90–100 rpm"},
        {103, 90, 100, warn, "objetivo 90–100 rpm"}, {102, 90, 100, good, "objetivo 90–100 rpm"},
        {70, 72, std::nullopt, good, "objetivo ≥ 72 rpm"}, {69, 72, std::nullopt, warn, "objetivo ≥ 72 rpm"},
        {90, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto tile = RideTiles::cadence(withCadence(c.rpm, c.lo, c.hi), sensor, {}, 40, dark);
        EXPECT_EQ(tile.valueColor, c.color) << *c.rpm;
        EXPECT_EQ(tile.footnoteLead, c.lead) << *c.rpm;
        EXPECT_EQ(tile.value, std::to_string(*c.rpm));
        EXPECT_EQ(tile.title, "Cadencia");
        EXPECT_EQ(tile.unit, "rpm");
    }
    // The recorded figure takes the ride's own band, whatever the number says.
    auto recorded = withCadence(88, 90, 100);
    // 88 would be good by the tolerance above, so the warning colour can only come from this band.
    recorded.cadenceBand = core::CadenceBand::high;
    EXPECT_EQ(RideTiles::cadence(recorded, std::nullopt, {}, 40, dark).valueColor, warn);
    // The limits belong to the current step; without one the same 88 rpm gets no colour.
    auto noStep = withCadence(88, 90, 100);
    noStep.current.reset();
    EXPECT_EQ(RideTiles::cadence(noStep, sensor, {}, 40, dark).valueColor, std::nullopt);
}

TEST(RideTiles, EstimatedCadenceSplitSourcesAndNoCadence)
{
    session::Snapshot s;
    s.reading.cadence_rpm = 85;
    s.sensors = {view(ble::SensorSlot::trainer, ble::DeviceStatus::connected, "R1", std::nullopt, std::nullopt,
                      ble::CadenceRoute::gear)};
    // Two sources make the tile tappable and give the split view its two halves, in this order.
    s.channels[Channel::cadence] = {{ble::SensorSlot::trainer, "Revavez", 85}, {cadenceSensor, "Sensor", 90}};
    s.active[session::Metric::cadence] = ble::SensorSlot::trainer;
    // Keyed by the trainer's name, the same "R1" as in the sensor view. The explanation needs this
    // entry, while the ≈ comes from the gear route alone.
    const FixedGears gears{{"R1", *core::blecodec::FixedGear::make(50, 18)}};

    const auto trainer = RideTiles::cadence(s, std::nullopt, gears, 40, dark);
    EXPECT_EQ(trainer.value, "≈ 85");
    ASSERT_TRUE(trainer.info);
    EXPECT_EQ(trainer.info->size(), 1U);
    EXPECT_TRUE(trainer.tappable);
    EXPECT_EQ(trainer.footnote, "⇄ Revavez");
    EXPECT_EQ(trainer.accessibilitySource, ", fuente Revavez");
    EXPECT_FALSE(RideTiles::cadence(s, std::nullopt, {}, 40, dark).info) << "no stored gear, no explanation";

    // A chosen sensor shows its own 90, without the ≈ and the explanation that belong to the
    // trainer's estimate.
    const auto chosen = RideTiles::cadence(s, session::TileChoice::of(cadenceSensor), gears, 40, dark);
    EXPECT_EQ(chosen.value, "90");
    EXPECT_FALSE(chosen.info);
    EXPECT_FALSE(chosen.latest);

    // The ≈ stays with the trainer's half only.
    const auto split = RideTiles::cadence(s, session::TileChoice::split(), gears, 40, dark);
    ASSERT_TRUE(split.halves);
    EXPECT_EQ(*split.halves, (std::vector<SplitHalf>{{"≈ 85", "Revavez", std::nullopt}, {"90", "Sensor", std::nullopt}}));

    session::Snapshot none;
    none.sensors = {view(ble::SensorSlot::trainer, ble::DeviceStatus::connected, {}, std::nullopt, std::nullopt,
                         ble::CadenceRoute::none)};
    // The connected trainer reports that it has no cadence route, so the tile asks for a sensor
    // instead of just staying blank.
    const auto empty = RideTiles::cadence(none, std::nullopt, {}, 40, dark);
    EXPECT_FALSE(empty.value);
    EXPECT_EQ(empty.footnote, "sin cadencia: conecta un sensor");
    EXPECT_EQ(empty.accessibilitySource, "");
    EXPECT_FALSE(empty.tappable);
}

TEST(RideTiles, HeartRateZonesBackupAndSplit)
{
    const auto text = app::testing::cockpitText();
    core::TrainerProgram zones;
    // 155 falls in Z3, which starts at 150 and has no upper limit, so the colours expected below
    // are those of zone 3 out of 3.
    zones.hr_zones = {{"Z1", 0, 120}, {"Z2", 120, 150}, {"Z3", 150, std::nullopt}};
    core::TrainerProgram lthrOnly;
    lthrOnly.thresholds = {{"lthr", 170, "bpm", std::nullopt, "athlete", std::nullopt}};
    const core::TrainerProgram bare;

    session::Snapshot s;
    s.reading.hr_bpm = 155;
    // One beat above the recorded 155, so that `value` and `latest` cannot be mistaken for each
    // other.
    s.latest.hr_bpm = 156;
    s.channels[Channel::hr] = {{tileStrap, "Banda", 155}};
    s.active[session::Metric::hr] = tileStrap;
    // Marks the heart rate as coming from a backup. The notice goes at the end of the zone band
    // when there is one, and into the footnote when there are no zones to draw.
    s.failover.backups = {{session::Metric::hr, "FC: banda"}};

    const auto zoned = RideTiles::hr(s, zones, std::nullopt, 40, text, dark);
    EXPECT_EQ(zoned.tile.title, "FC");
    EXPECT_EQ(zoned.tile.value, "155");
    EXPECT_EQ(zoned.tile.unit, "ppm");
    EXPECT_EQ(zoned.tile.latest, "156");
    EXPECT_EQ(zoned.tile.background, Tokens::zoneSoft(3, 3, dark));
    EXPECT_EQ(zoned.tile.accent, Tokens::zoneColor(3, 3, dark));
    EXPECT_FALSE(zoned.tile.footnote);
    ASSERT_TRUE(zoned.band);
    EXPECT_TRUE(zoned.tile.band);
    EXPECT_TRUE(zoned.band->trailing.endsWith(QStringLiteral("Respaldo · Banda")));
    EXPECT_EQ(zoned.band->trailingColor, Tokens::atacama().color(dark)) << "a backup source is in the warning colour";

    EXPECT_TRUE(RideTiles::hr(s, lthrOnly, std::nullopt, 40, text, dark).band) << "zones derived from LTHR";
    const auto plain = RideTiles::hr(s, bare, std::nullopt, 40, text, dark);
    EXPECT_FALSE(plain.band);
    EXPECT_EQ(plain.tile.footnote, "Respaldo · Banda");
    EXPECT_FALSE(plain.tile.background);

    // The second source has no reading yet; its half must stay in the split view with an empty
    // value. A split tile also drops `latest`.
    s.channels[Channel::hr].push_back({{ble::SensorKind::heart_rate, 2}, "Reloj", std::nullopt});
    const auto split = RideTiles::hr(s, bare, session::TileChoice::split(), 40, text, dark);
    ASSERT_TRUE(split.tile.halves);
    EXPECT_EQ(split.tile.halves->at(0).value, "155");
    EXPECT_EQ(split.tile.halves->at(1).value, std::nullopt);
    EXPECT_FALSE(split.tile.latest);
    EXPECT_TRUE(split.tile.tappable);

    session::Snapshot silent;
    // The zones are known here, so the missing background is due to the missing heart rate alone.
    const auto missing = RideTiles::hr(silent, zones, std::nullopt, 40, text, dark);
    EXPECT_FALSE(missing.tile.value);
    EXPECT_FALSE(missing.tile.background) << "no heart rate, no zone colours";
}

TEST(RideTiles, TotalAndLapClocks)
{
    session::Snapshot s;
    // 3725 s is 1 h, 2 min and 5 s, shown as 1:02:05; the 75 s of the lap read 1:15.
    s.player.elapsed = 3725;
    s.player.lap = 3;
    s.player.lapElapsed = 75;
    core::TrainerProgram program;
    EXPECT_EQ(RideTiles::total(s, program, 40).value, "1:02:05");
    EXPECT_FALSE(RideTiles::total(s, program, 40).footnote);
    EXPECT_FALSE(RideTiles::total(s, program, 40).footnoteLead);
    // The footnotes appear only from here on: the planned length gives "de 1:00:00" and the
    // distance gives the lead text, marked as estimated.
    program.total_s = 3600;
    s.distance_m = 12345;
    s.distanceEstimated = true;
    const auto total = RideTiles::total(s, program, 40);
    EXPECT_EQ(total.footnote, "de 1:00:00");
    EXPECT_EQ(total.footnoteLead, session::CockpitWords::km(12345, true));
    const auto lap = RideTiles::lap(s, 40);
    EXPECT_EQ(lap.title, "Lap 3");
    EXPECT_EQ(lap.value, "1:15");
    EXPECT_FALSE(lap.tappable);
}

TEST(RideStrip, EntriesAndWhyFiguresAreMissing)
{
    core::TrainerProgram program;
    session::Snapshot s;
    // An empty ride still lists four entries, each saying why it has no figure. Speed is left out
    // altogether, so the fat entry is at index 2.
    EXPECT_EQ(texts(RideStrip::metrics(s, program, std::nullopt)),
              (std::vector<std::string>{"Media del paso=∅ [sin muestras]", "W′ bal=∅ [faltante: sin CP y W′]",
                                        "Grasa=∅ [faltante: sin perfil QV-7]", "CHO=∅ [faltante: sin perfil QV-7]"}));
    // A reason passed by the caller replaces the default note about the missing profile.
    EXPECT_EQ(RideStrip::metrics(s, program, std::string("sin conexión"))[2].note, "sin conexión");

    s.stepAvgW = 212.5;
    s.wbal = 12345;
    // In order: fat and carbohydrate per hour, then the grams of each so far. The hourly rates are
    // rounded to the nearest 5, so 32 shows as 30 and 33 as 35; the grams go to whole numbers,
    // 12.5 to 13 and 40.4 to 40.
    s.fuel = session::Fuel{32, 33, 12.5, 40.4};
    // 10 m/s is 36,0 km/h. The speed entry goes in second place and moves the later ones by one:
    // W′ is now at index 2 and fat at index 3. The label already says the figure is estimated, so
    // the distance is written without that mark.
    s.speed_ms = 10;
    s.distance_m = 2500;
    s.distanceEstimated = true;
    program.wbal_model = core::WBalModel{"personal", 0.8, "athlete"};
    const auto strip = RideStrip::metrics(s, program, std::nullopt);
    EXPECT_EQ(texts(strip), (std::vector<std::string>{"Media del paso=213 []",
                                                      "Vel. est.=36,0 (" + session::CockpitWords::km(2500, false) +
                                                          ") []",
                                                      "W′ bal=12,3 [tu W′ κ 0,80]", "Grasa=30 (13 g) [Modelo QV-7]",
                                                      "CHO=35 (40 g) [Modelo QV-7]"}));
    EXPECT_TRUE(strip[1].detailDroppable);
    EXPECT_EQ(strip[3].unit, "g/h");
    // Only the note depends on the model: "personal" names the rider's own W′ with its κ, "cp" the
    // published model.
    program.wbal_model->model = "cp";
    EXPECT_EQ(RideStrip::metrics(s, program, std::nullopt)[2].note, "Skiba 2015");

    // A value that is not a number keeps its entry and shows —, whereas a cleared speed removes
    // the entry.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.stepAvgW = nan;
    s.fuel = session::Fuel{nan, 10, nan, 1};
    s.speed_ms.reset();
    s.distance_m.reset();
    // The room temperature adds an entry at the end, with a note because it was typed in by hand.
    s.temps.room_c = 21.5;
    s.temps.roomManual = true;
    const auto odd = texts(RideStrip::metrics(s, program, std::nullopt));
    EXPECT_EQ(odd, (std::vector<std::string>{"Media del paso=— []", "W′ bal=12,3 [Skiba 2015]",
                                             "Grasa=— (— g) [Modelo QV-7]", "CHO=10 (1 g) [Modelo QV-7]",
                                             "Sala=21,5 [escrita a mano]"}));
}
