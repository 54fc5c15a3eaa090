/*
 * Checks the texts a ride's results show for its laps, pauses and mid-ride changes. One test
 * covers the wording of a change from its kind, value and devices, another the lookup of a step's
 * name. The last builds a ride record with known times and follows it into lap, pause and change
 * rows, then removes the ride's start and the laps to see which moment the times are counted from.
 */
#include "app/screens/results/LapsView.h"

#include "ResultsFixtures.h"
#include "core/plan/PlanHelpers.h"
#include "session/CockpitWords.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

// Takes the value before the step, while the struct is filled as time, kind, step, value.
store::OverlayEvent event(std::string kind, std::optional<double> value = std::nullopt,
                          std::optional<std::int64_t> step = std::nullopt, std::int64_t t = 0)
{
    return {t, std::move(kind), step, value};
}

core::ProgramStep step(std::int64_t index, std::string kind, std::optional<std::string> name = std::nullopt)
{
    core::ProgramStep s;
    s.index = index;
    s.kind = std::move(kind);
    s.name = std::move(name);
    return s;
}

TEST(LapsView, OverlayLabelForEveryKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        store::OverlayEvent event;
        std::string label;
    };
    // A word with no translation, such as turbo, is shown as it stands, and so is a whole unknown
    // kind, with its value if it has one. Kinds that need no number ignore theirs, as with skip
    // and 1. Grades keep at most one decimal: -0.25 is an exact tie and gives -0.2. The 1e20 row
    // lies beyond the 64-bit integer range, so it can't be printed by way of such an integer as 3
    // could.
    const Row rows[] = {
        {event("control:erg"), "Control: ERG"},
        {event("control:free", 3), "Control: Libre"},
        {event("mode:erg"), "Modo ERG"},
        {event("mode:sim", 4), "Modo pendiente"},
        {event("mode:resistance"), "Modo resistencia"},
        {event("mode:free"), "Modo libre"},
        {event("mode:turbo"), "Modo turbo"},
        {event("powerSource:meter"), "Fuente de potencia: potenciómetro"},
        {event("powerSource:trainer"), "Fuente de potencia: revavez"},
        {event("powerMatch:on"), "Power Match activado"},
        {event("powerMatch:off"), "Power Match desactivado"},
        {event("intensity", 105), "Intensidad 105 %"},
        {event("intensity"), "Intensidad —"},
        {event("offset", -10), "Ajuste de objetivo -10 W"},
        {event("offset"), "Ajuste de objetivo —"},
        {event("grade", 2.5), "Pendiente 2.5 %"},
        {event("grade", -0.25), "Pendiente -0.2 %"},
        {event("grade"), "Pendiente —"},
        {event("resistance", 40), "Resistencia 40 %"},
        {event("resistance"), "Resistencia —"},
        {event("skip", 1), "Paso saltado"},
        {event("skip"), "Paso saltado"},
        {event("extend", 30), "Paso extendido 30 s"},
        {event("extend"), "Paso extendido "},
        {event("repeat", 2), "Paso repetido"},
        {event("repeat"), "Paso repetido"},
        {event("foo", 3), "foo 3"},
        {event("foo"), "foo"},
        {event("foo", 1e20), "foo 100000000000000000000.0"},
        {event("foo", nan), "foo nan"},
        {event("primary:power:auto"), "Principal de potencia: automático"},
        {event("primary:power"), "primary:power"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(LapsView::overlayLabel(row.event, {}), row.label) << row.event.kind;

    const std::vector<core::FitDevice> devices{{"HRM-Pro", "heartRate", std::nullopt, std::string(" ")}};
    const auto primary = event("primary:hr:heartRate");
    // Compared with the shared wording function instead of a fixed text, so the two can't drift
    // apart. The dereference relies on that function knowing this kind.
    EXPECT_EQ(LapsView::overlayLabel(primary, devices), *session::CockpitWords::primaryEvent(primary.kind, devices));
}

TEST(LapsView, StepNamesByIndexField)
{
    core::TrainerProgram program;
    // Indexes 3, 5 and 7 sit at positions 0, 1 and 2, so asking for 0 tells a lookup by index from
    // one by position. The padded name must come back trimmed.
    program.steps = {step(3, "warmup"), step(5, "work", std::string("  Bloque  ")), step(7, "rest")};
    EXPECT_EQ(LapsView::stepName(program, std::nullopt), "—");
    EXPECT_EQ(LapsView::stepName(program, 7), core::PlanHelpers::stepTitle(program.steps[2]));
    EXPECT_EQ(LapsView::stepName(program, 5), "Bloque");
    EXPECT_EQ(LapsView::stepName(program, 0), "—") << "positions do not count";
}

TEST(LapsView, RowsTimedFromTheRideStart)
{
    auto record = ride();
    const std::int64_t t0 = 1'700'000'000'000;
    record.startedAtMs = t0;
    record.program.steps = {step(0, "warmup")};
    // Lap one starts 1 s into the ride and lasts 60.4 s, shown as 1:00. Lap two lasts 64.2 s,
    // shown as 1:04, and names step 7, which the program lacks, hence its dash. Lap three lasts
    // 3725 s, which brings in the hours: 1:02:05.
    record.laps = {{t0 + 1'000, t0 + 61'400, 0, core::LapTrigger::manual},
                   {t0 + 61'400, t0 + 125'600, 7, core::LapTrigger::time},
                   {t0 + 125'600, t0 + 125'600 + 3'725'000, std::nullopt, core::LapTrigger::session_end}};
    // This pause falls inside lap two, whose duration still counts the paused 30 s.
    record.pauses = {{t0 + 90'000, t0 + 120'000}};
    record.overlay = {event("skip", std::nullopt, 0, t0 + 30'000), event("grade", 1, std::nullopt, t0 + 3'601'000)};

    const auto laps = LapsView::lapRows(record);
    ASSERT_EQ(laps.size(), 3u);
    EXPECT_EQ(laps[0], (LapsView::LapRow{"1", core::PlanHelpers::stepTitle(record.program.steps[0]), "0:01", "1:00",
                                         {"manual", design::ChipTone::neutral}}));
    EXPECT_EQ(laps[1], (LapsView::LapRow{"2", "—", "1:01", "1:04", {"paso", design::ChipTone::neutral}}));
    EXPECT_EQ(laps[2].duration, "1:02:05");
    EXPECT_EQ(laps[2].trigger.text, "fin");

    EXPECT_EQ(LapsView::pauseRows(record), (std::vector<LapsView::PauseRow>{{"en 1:30", "0:30"}}));
    const auto changes = LapsView::changeRows(record);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], (LapsView::ChangeRow{"0:30", "Paso saltado",
                                               core::PlanHelpers::stepTitle(record.program.steps[0])}));
    // A change without a step has no step text at all, where a lap with an unknown step shows a
    // dash.
    EXPECT_EQ(changes[1], (LapsView::ChangeRow{"1:00:01", "Pendiente 1 %", std::nullopt}));

    // Times now count from the first lap, at t0 + 1 s, so that lap moves from 0:01 to 0:00.
    record.startedAtMs.reset();
    EXPECT_EQ(LapsView::lapRows(record)[0].start, "0:00") << "without a start, the first lap's";
    // Pauses and changes are still in the record, but they don't serve as a start: with no laps
    // either, the reference is 0.
    record.laps.clear();
    EXPECT_EQ(LapsView::referenceStart(record), 0);
    EXPECT_TRUE(LapsView::lapRows(record).empty());
}

} // namespace
} // namespace taldo::app::test
