/*
 * Pins the Spanish texts, chips, tiles and zone bars that ResultsView derives from a ride record,
 * its summary and the seconds spent per zone. Records come from the ride() fixture with the fields
 * under test changed, and the returned values are compared directly, so no window takes part. The
 * tile list is compared whole in one test, which fixes its order; other tests then reach tiles by
 * index. Date labels depend on a fixed zone and a given now, not on the day of the run.
 */
#include "app/screens/results/ResultsView.h"

#include "ResultsFixtures.h"
#include "design/Tokens.h"
#include "session/CockpitWords.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;
using store::RideState;

// Only time, power and distance vary between tests. The other figures carry fractions, which makes
// the rounding visible: 141.5 becomes 142 ppm, 88.4 becomes 88 rpm and 812.49 becomes 812 kJ.
store::RideSummary summary(std::int64_t elapsed, std::optional<double> power, std::optional<double> distance)
{
    store::RideSummary s;
    s.elapsed_s = elapsed;
    s.avgPowerW = power;
    s.avgHr = 141.5;
    s.avgCadence = 88.4;
    s.kj = 812.49;
    s.distanceM = distance;
    return s;
}

TEST(ResultsView, RideStateChips)
{
    const std::pair<RideState, ChipText> rows[] = {
        {RideState::savedLocal, {"Guardada en este equipo", ChipTone::neutral}},
        {RideState::syncPending, {"Subida pendiente", ChipTone::accent}},
        {RideState::synced, {"En TALDO", ChipTone::good}},
        {RideState::aborted, {"Interrumpida", ChipTone::bad}},
    };
    for (const auto &[state, chip] : rows)
        EXPECT_EQ(ResultsView::rideStateChip(state), chip) << core::toString(state);
    // The states a ride passes through before it is saved or aborted share one neutral chip, so a
    // new state of that kind belongs in this list and not in the table above.
    for (auto state : {RideState::idle, RideState::preparing, RideState::ready, RideState::running, RideState::paused,
                       RideState::finishing})
        EXPECT_EQ(ResultsView::rideStateChip(state), (ChipText{"En curso", ChipTone::neutral}))
            << core::toString(state);
}

TEST(ResultsView, StartLabelAndHistoryRow)
{
    // Labels are in local time. Madrid is still one hour ahead of UTC in mid-March, so 06:05Z
    // reads 07:05 and 10:30Z reads 11:30.
    LocalZone zone("Europe/Madrid");
    const auto now = at("2024-03-13T15:00:00Z");
    auto record = ride();
    // The fixture leaves the start time unset, which has its own label instead of a date.
    EXPECT_EQ(ResultsView::startLabel(record, now), "Sin iniciar");
    record.startedAtMs = at("2024-03-13T06:05:00Z").unixMilliseconds();
    EXPECT_EQ(ResultsView::startLabel(record, now), "Hoy 07:05");
    record.startedAtMs = at("2024-03-04T10:30:00Z").unixMilliseconds();
    EXPECT_EQ(ResultsView::startLabel(record, now), "Lun 4 mar 11:30");

    // The row reads the record's own summary: without one, dashes.
    EXPECT_EQ(ResultsView::historyRow(record, now),
              (ResultsView::HistoryRow{"Umbral 2x20", "Lun 4 mar 11:30", "—", "—",
                                       {"Guardada en este equipo", ChipTone::neutral}}));
    // 3725 s is 1 h, 2 min and 5 s, and 212.5 W rounds up to 213. The missing distance does not
    // matter because the row has no column for it.
    record.summary = summary(3725, 212.5, std::nullopt);
    const auto row = ResultsView::historyRow(record, now);
    EXPECT_EQ(row.time, "1:02:05");
    EXPECT_EQ(row.power, "213 W");
    // Read as a button: what the row shows, in its order.
    EXPECT_EQ(ResultsView::spokenRow(row), "Umbral 2x20, Lun 4 mar 11:30, 1:02:05, 213 W, Guardada en este equipo");
}

TEST(ResultsView, ProvenanceAndHeaderChips)
{
    // A synced ride with an activity but no local samples was recorded elsewhere. The next record
    // differs only in keeping the fixture's samples, and that alone switches the text to the one
    // about the local copy.
    auto fromElsewhere = ride(RideState::synced);
    fromElsewhere.sampleCount = 0;
    fromElsewhere.activityId = "act";
    EXPECT_EQ(ResultsView::provenance(fromElsewhere), "Grabada en otro dispositivo");
    auto uploaded = ride(RideState::synced);
    uploaded.activityId = "act";
    EXPECT_EQ(ResultsView::provenance(uploaded), "Ya está en TALDO: se conserva en este equipo hasta su purga.");
    EXPECT_EQ(ResultsView::provenance(ride()), std::nullopt);

    auto test = ride();
    test.program.kind = "test";  // no protocol id: the chip shows all the same
    EXPECT_EQ(ResultsView::headerChips(test, true),
              (std::vector<ChipText>{{"Guardada en este equipo", ChipTone::neutral},
                                     {"test", ChipTone::accent},
                                     {"QV-7", ChipTone::accent}}));
    // With the capitalised kind and a false flag, only the ride state chip is left.
    test.program.kind = "Test";
    EXPECT_EQ(ResultsView::headerChips(test, false).size(), 1u);
}

TEST(ResultsView, SummaryTiles)
{
    auto record = ride();
    record.ftpUsedW = 250.5;
    // 3600 s over 30300 m gives 30.3 km/h, the same figure as the distance in km. Halves round up,
    // so 200.5 W shows 201 and an FTP of 250.5 shows 251. Decimals use a comma even though the
    // tests run in the C locale.
    const auto tiles = ResultsView::summaryTiles(record, summary(3600, 200.5, 30300));
    const std::vector<StatTileText> expected{
        {"Tiempo", "1:00:00", std::nullopt, std::nullopt},
        {"Potencia media", "201", "W", std::nullopt},
        {"FC media", "142", "ppm", std::nullopt},
        {"Cadencia", "88", "rpm", std::nullopt},
        {"Trabajo", "812", "kJ", std::nullopt},
        {"Distancia", "30,3", "km", std::nullopt},
        {"Vel. media", "30,3", "km/h", std::nullopt},
        {"FTP usado", "251", "W", std::nullopt},
    };
    EXPECT_EQ(tiles, expected);
    // A ride with a summary and no virtual road needs no explanatory line under the tiles.
    EXPECT_TRUE(ResultsView::summaryLines(record, summary(3600, 200.5, 30300)).empty());
}

TEST(ResultsView, SummaryTilesWithoutSummaryOrTime)
{
    auto record = ride();
    // Without a summary the tiles stay in place with their labels and units, and only the values
    // are empty. The FTP comes from the record, not from the summary; this record has none, so the
    // last tile carries the note.
    const auto empty = ResultsView::summaryTiles(record, std::nullopt);
    for (const auto &tile : empty)
        EXPECT_EQ(tile.value, std::nullopt) << tile.label;
    EXPECT_EQ(empty.back().note, "faltante");
    EXPECT_EQ(empty[1].unit, "W");
    EXPECT_EQ(ResultsView::summaryLines(record, std::nullopt),
              std::vector<std::string>{"Resumen faltante: la sesión no tiene muestras."});

    // Zero seconds must not reach the division: 100 m still shows as 0,1 km, while the speed stays
    // empty. A time of zero is a real value, so it reads 0:00 and not a dash.
    const auto still = ResultsView::summaryTiles(record, summary(0, std::nullopt, 100));
    EXPECT_EQ(still[5].value, "0,1");
    EXPECT_EQ(still[6].value, std::nullopt) << "no speed at 0 s";
    EXPECT_EQ(still[0].value, "0:00");
}

TEST(ResultsView, VirtualRoadMarksEstimatesOnlyWithAnAveragePower)
{
    auto record = ride();
    // A road in the program turns distance and speed into estimates, but only if the summary also
    // has an average power. The second half of the test keeps the road and drops the power, and
    // both the labels and the line go back to normal.
    record.program.road = core::ProgramRoad{};
    record.program.road->mass_kg = 80;
    const auto withPower = summary(3600, 200, 30000);
    EXPECT_TRUE(ResultsView::estimated(record, withPower));
    const auto tiles = ResultsView::summaryTiles(record, withPower);
    EXPECT_EQ(tiles[5].label, "Distancia est.");
    EXPECT_EQ(tiles[6].label, "Vel. media est.");
    const auto lines = ResultsView::summaryLines(record, withPower);
    ASSERT_EQ(lines.size(), 1u);
    // Everything roadInfo returns ends up in a single summary line, separated by spaces. The check
    // for an empty string avoids a leading space.
    std::string joined;
    for (const auto &line : session::CockpitWords::roadInfo(record.program.road, std::nullopt, true))
        joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(lines[0], joined);

    const auto withoutPower = summary(3600, std::nullopt, 30000);
    EXPECT_FALSE(ResultsView::estimated(record, withoutPower));
    EXPECT_EQ(ResultsView::summaryTiles(record, withoutPower)[5].label, "Distancia");
    EXPECT_TRUE(ResultsView::summaryLines(record, withoutPower).empty());
}

TEST(ResultsView, ZoneRows)
{
    const std::vector<core::Zone> zones{{"Z1 Recuperación", 0, 0.55}, {"Z2 Fondo", 0.55, 0.75}};
    // The seconds add up to 3000, so the fractions are 600/3000 = 0.2 and 1800/3000 = 0.6.
    // Positions start at 1, and the total of 4 counts the entries in the seconds list, not the two
    // named zones.
    const auto rows = ResultsView::zoneRows({600, 1800, 600, 0}, zones);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (ResultsView::ZoneRow{"Z1 Recuperación", 0.2, "10:00", 1, 4}));
    EXPECT_EQ(rows[1], (ResultsView::ZoneRow{"Z2 Fondo", 0.6, "30:00", 2, 4}));
    EXPECT_EQ(rows[2].name, "Z3") << "more seconds than zones: numbered";
    EXPECT_EQ(rows[3].name, "Z4");
    // 0.6 of 300 is 180. A fraction of zero would give no bar, so the width has a floor of 2.
    EXPECT_DOUBLE_EQ(ResultsView::zoneBarWidth(rows[1].fraction, 300), 180);
    EXPECT_DOUBLE_EQ(ResultsView::zoneBarWidth(rows[3].fraction, 300), 2) << "an empty zone still shows";

    // The seconds add up to zero here, so the fractions cannot come from a plain division; the
    // bars must still get the minimum width.
    const auto idle = ResultsView::zoneRows({0, 0}, {});
    EXPECT_EQ(idle[0].of, 3) << "a short scale takes the colours of three zones";
    for (const auto &row : idle)
        EXPECT_DOUBLE_EQ(ResultsView::zoneBarWidth(row.fraction, 500), 2);
    EXPECT_EQ(ResultsView::zoneColor(rows[1], design::ColorScheme::dark),
              design::Tokens::zoneColor(2, 4, design::ColorScheme::dark));
    // Rows follow the seconds, so named zones alone produce none.
    EXPECT_TRUE(ResultsView::zoneRows({}, zones).empty());
}

TEST(ResultsView, LoadKey)
{
    // The key joins the account part and the ride id with a dot. A dash takes the place of the id
    // when no ride is given.
    EXPECT_EQ(ResultsView::loadKey("guest", std::nullopt), "guest.-");
    EXPECT_EQ(ResultsView::loadKey("ath", ride().id), "ath." + ride().id.toString());
}

} // namespace
} // namespace taldo::app::test
