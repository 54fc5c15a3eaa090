/*
 * Checks the calendar arithmetic, the Spanish labels, the bands and zones, and the blocks that
 * PlanHelpers derives from workouts. Dates travel as ISO text, become a day number for the
 * arithmetic and are written back as text; one that cannot be read gives an empty optional, a dash
 * or an empty list, depending on the function. The block tests turn a LocalStructure or a
 * TrainerProgram into a flat list in which each block starts where the one before it ends. No
 * state is shared between tests.
 */
#include "core/plan/PlanHelpers.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using namespace PlanHelpers;

TEST(PlanHelpers, DayArithmetic)
{
    // Days are counted from 1970-01-01 and Monday is 0, so the weekday agrees with (n + 3) mod 7.
    // It has to hold before 1970 as well: day -1 gives 2, a Wednesday.
    EXPECT_EQ(dayNumber("2024-05-06"), 19849);
    EXPECT_EQ(weekdayIndex("2024-05-06"), 0);
    EXPECT_EQ(dayNumber("1970-01-01"), 0);
    EXPECT_EQ(weekdayIndex("1970-01-01"), 3);
    EXPECT_EQ(dayNumber("1969-12-31"), -1);
    EXPECT_EQ(weekdayIndex("1969-12-31"), 2);
    EXPECT_EQ(iso(0), "1970-01-01");
    EXPECT_EQ(iso(*dayNumber("2024-2-5")), "2024-02-05");
    EXPECT_EQ(dayNumber("2024-05-06T10:00:00"), 19849);
    // Day 31 is taken even in February and the surplus runs on: two days past the 29th is 2 March.
    // Day 32, in the next test, does not read at all.
    EXPECT_EQ(iso(*dayNumber("2024-02-31")), "2024-03-02"); // runs into the next month
    EXPECT_EQ(addDays("2024-02-28", 2), "2024-03-01");
    EXPECT_EQ(addDays("2023-12-31", 1), "2024-01-01");
    EXPECT_EQ(weekStart("2024-05-12"), "2024-05-06");
    EXPECT_EQ(weekStart("2025-01-01"), "2024-12-30"); // a week across the year boundary
    EXPECT_EQ(addDays("2024-02-28", 1), "2024-02-29");
    EXPECT_EQ(addDays("2023-02-28", 1), "2023-03-01");
    EXPECT_EQ(addDays("2000-02-28", 1), "2000-02-29");
    EXPECT_EQ(addDays("1900-02-28", 1), "1900-03-01");
    EXPECT_EQ(addDays("2024-03-01", -366), "2023-03-01");
    EXPECT_EQ(monthStart("2024-05-12"), "2024-05-01");
    // The result is the first of the target month whatever the day was, so a day that the target
    // month lacks cannot arise.
    EXPECT_EQ(addMonths("2024-11-15", 3), "2025-02-01");
    EXPECT_EQ(addMonths("2024-01-01", -1), "2023-12-01");
    // Six full weeks, starting on the Monday on or before the first of the month: 1 May 2024 is a
    // Wednesday, so the grid begins on 29 April.
    const auto grid = monthGrid("2024-05-20");
    ASSERT_EQ(grid.size(), 42u);
    EXPECT_EQ(grid.front(), "2024-04-29");
    EXPECT_EQ(grid.back(), "2024-06-09");
}

TEST(PlanHelpers, UnreadableDates)
{
    for (const char *bad : {"2024-13-01", "2024-05-00", "2024-05", "abcd-05-06", "", "2024-05-32"}) {
        EXPECT_EQ(dayNumber(bad), std::nullopt) << bad;
        EXPECT_EQ(dayLabel(bad, "2024-05-06"), "—") << bad;
        EXPECT_TRUE(monthGrid(bad).empty()) << bad;
        EXPECT_EQ(shortDate(bad), "—") << bad;
        EXPECT_EQ(addDays(bad, 1), std::nullopt) << bad;
        EXPECT_EQ(weekStart(bad), std::nullopt) << bad;
    }
    // Absurd years do not overflow: they do not read, or the arithmetic refuses.
    EXPECT_EQ(dayNumber("9223372036854775807-01-01"), std::nullopt);
    EXPECT_EQ(addMonths("9223372036854775807-01-01", 1), std::nullopt);
    // Adding this many days would overflow a signed 64-bit number, which is undefined behaviour in
    // C++, so the sum has to be refused before it is made.
    EXPECT_EQ(addDays("2024-01-01", INT64_MAX), std::nullopt);
    EXPECT_FALSE(iso(INT64_MAX).empty());
    EXPECT_FALSE(iso(INT64_MIN).empty());
}

TEST(PlanHelpers, Labels)
{
    EXPECT_EQ(monthTitle("2024-05-06"), "mayo 2024");
    EXPECT_EQ(monthTitle("2024-00-06"), "—");
    EXPECT_EQ(dayLabel("2024-05-05", "2024-05-06"), "Ayer");
    EXPECT_EQ(dayLabel("2024-05-06", "2024-05-06"), "Hoy");
    EXPECT_EQ(dayLabel("2024-05-07", "2024-05-06"), "Mañana");
    EXPECT_EQ(dayLabel("2024-05-08", "2024-05-06"), "mié 8 may");
    // An unreadable second date costs only the relative words; the plain label is still built.
    EXPECT_EQ(dayLabel("2024-05-08", "nope"), "mié 8 may");
    EXPECT_EQ(shortDate("2024-05-06"), "lun 6 may");

    ProgramStep s;
    s.kind = "work";
    s.duration_s = 90;
    s.target_pct = std::vector<double>{88, 92};
    s.cadence_lo = 85;
    s.cadence_hi = 95;
    EXPECT_EQ(stepLabel(s), "1:30 @ 88–92 % · 85–95 rpm");
    EXPECT_EQ(stepTitle(s), "Intervalo");
    s.name = " \tSubida\t ";
    EXPECT_EQ(stepTitle(s), "Subida");
    s.name = "  ";
    EXPECT_EQ(stepTitle(s), "Intervalo");

    ProgramStep open;
    open.kind = "free";
    EXPECT_EQ(stepLabel(open), "abierto libre");
    ProgramStep allOut;
    allOut.duration_s = 30;
    allOut.all_out = true;
    EXPECT_EQ(stepLabel(allOut), "30\" @ máximo");
    ProgramStep erg;
    erg.duration_s = 300;
    erg.erg_w = 200;
    erg.ramp_to_w = 250;
    EXPECT_EQ(stepLabel(erg), "5' @ 200→250 W");
    erg.ramp_to_w.reset();
    EXPECT_EQ(stepLabel(erg), "5' @ 200 W");
    ProgramStep watts;
    // Rounding comes before the split into minutes: 59.5 seconds become 60 and read as 1', not as
    // 60".
    watts.duration_s = 59.5;
    watts.target_lo_w = 199.5;
    watts.target_hi_w = 220;
    EXPECT_EQ(stepLabel(watts), "1' @ 200–220 W");

    EXPECT_EQ(cadenceLabel(84.5, std::nullopt), "≥ 85 rpm");
    EXPECT_EQ(cadenceLabel(std::nullopt, 100), "≤ 100 rpm");
    // Both ends round to 90, so the range shrinks to one number.
    EXPECT_EQ(cadenceLabel(89.6, 90.4), "90 rpm");
    EXPECT_EQ(cadenceLabel(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(stepTitle("cooldown"), "Vuelta a la calma");
    EXPECT_EQ(stepTitle("ramp"), "Libre");
}

TEST(PlanHelpers, BandsAndZones)
{
    struct Case {
        std::optional<double> pct;
        ComplianceBand band;
    };
    // 80 and 120 still belong to good and 150 still to warn. A missing or infinite percentage gets
    // none, which keeps it apart from a bad result.
    for (const Case &c : {Case{80, ComplianceBand::good}, Case{120, ComplianceBand::good},
                          Case{79.9, ComplianceBand::warn}, Case{150, ComplianceBand::warn},
                          Case{49.9, ComplianceBand::bad}, Case{150.1, ComplianceBand::bad},
                          Case{std::nullopt, ComplianceBand::none}, Case{INFINITY, ComplianceBand::none}})
        EXPECT_EQ(complianceBand(c.pct), c.band) << c.pct.value_or(-1);
    EXPECT_EQ(parseEnum<ComplianceBand>("warn"), ComplianceBand::warn);
    EXPECT_EQ(parseEnum<ComplianceBand>("Warn"), std::nullopt);
    EXPECT_EQ(zone(54.9), 1);
    EXPECT_EQ(zone(55), 2);
    EXPECT_EQ(zone(104.9), 4);
    EXPECT_EQ(zone(105), 5);
    // Every comparison with NaN is false, so it is below no limit and ends in zone 5.
    EXPECT_EQ(zone(NAN), 5);
    EXPECT_TRUE(isMetabolicVisit(std::string("Notas\nProtocolo TALDO: qv7_metabolic\n")));
    EXPECT_FALSE(isMetabolicVisit(std::string("protocolo taldo: qv7_metabolic")));
    EXPECT_FALSE(isMetabolicVisit(std::nullopt));
}

LocalStep powerStep(double duration, double lo, double hi, const char *unit)
{
    LocalStep s;
    s.duration_s = duration;
    s.target = Target{TargetType::power, lo, hi, unit};
    return s;
}

TEST(WorkoutBlocks, OfAStructure)
{
    auto warmup = powerStep(600, 50, 75, "pct_ftp");
    warmup.kind = StepKind::warmup;
    warmup.ramp = Ramp{50, 75};
    LocalStructure s{{LocalItem::step(warmup),
                      LocalItem::repeat(3, {powerStep(60, 120, 120, "pct_ftp"), powerStep(60, 50, 50, "pct_ftp")}),
                      LocalItem::step(LocalStep{})}};
    // One warm-up, three rounds of two steps and one open step make 1 + 3 * 2 + 1 = 8 blocks.
    // Repeats are unrolled, with odd positions holding the hard steps.
    const auto b = PlanHelpers::blocks(s, std::nullopt);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[0], (WorkoutBlock{0, 600, 50, 75, 2, std::nullopt, false, "warmup", false}));
    for (std::size_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(b[i].start_s, 600 + 60.0 * static_cast<double>(i - 1));
        EXPECT_EQ(b[i].group, 0);
        EXPECT_EQ(b[i].zone, i % 2 ? 5 : 1);
    }
    // The step has no duration, so it is given 300 seconds and marked open. It starts at 600 + 6 *
    // 60 = 960.
    EXPECT_EQ(b[7], (WorkoutBlock{960, 300, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, "work", false}));

    // Group numbers count repeat items, also those with no repetitions.
    LocalStructure groups{{LocalItem::repeat(1, {powerStep(60, 1, 1, "w")}), LocalItem::repeat(0, {powerStep(60, 1, 1, "w")}),
                           LocalItem::repeat(1, {powerStep(60, 1, 1, "w")})}};
    const auto g = PlanHelpers::blocks(groups, 250);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1].group, 2);

    // The level is the middle of the target over the FTP: 220 / 250 = 88 %. Without a usable FTP
    // the level stays in watts and has no zone, since zones are defined on percentages.
    const LocalStructure watts{{LocalItem::step(powerStep(60, 200, 240, "w"))}};
    EXPECT_EQ(PlanHelpers::blocks(watts, 250)[0].startLevel, 88);
    EXPECT_EQ(PlanHelpers::blocks(watts, 250)[0].zone, 3);
    for (auto ftp : {std::optional<double>{}, std::optional<double>{0}}) {
        EXPECT_EQ(PlanHelpers::blocks(watts, ftp)[0].startLevel, 220);
        EXPECT_EQ(PlanHelpers::blocks(watts, ftp)[0].zone, std::nullopt);
    }
    auto ramp = powerStep(60, 150, 250, "w");
    ramp.ramp = Ramp{150, 250};
    const auto r = PlanHelpers::blocks(LocalStructure{{LocalItem::step(ramp)}}, 250)[0];
    EXPECT_EQ(r.startLevel, 60);
    EXPECT_EQ(r.endLevel, 100);
    // The zone of a ramp comes from the middle of its two ends: 60 and 100 give 80, which is zone
    // 3, while the start alone would be zone 2.
    EXPECT_EQ(r.zone, 3);
    LocalStep hr;
    hr.duration_s = 120;
    hr.target = Target{TargetType::hr, 140, 150, "bpm"};
    const auto h = PlanHelpers::blocks(LocalStructure{{LocalItem::step(hr)}}, 250)[0];
    EXPECT_EQ(h.startLevel, std::nullopt);
    EXPECT_EQ(h.duration_s, 120);
    EXPECT_TRUE(PlanHelpers::blocks(LocalStructure{}, 250).empty());
}

TEST(WorkoutBlocks, OfAProgram)
{
    TrainerProgram p;
    ProgramStep erg;
    erg.kind = "work";
    erg.duration_s = 60;
    erg.erg_w = 200;
    erg.ramp_to_w = 300;
    ProgramStep pct;
    pct.kind = "work";
    pct.target_pct = std::vector<double>{88, 92};
    ProgramStep allOut;
    allOut.kind = "work";
    allOut.all_out = true;
    p.steps = {erg, pct, allOut};

    // With an FTP, watts become percentages: 200 and 300 W over 200 give 100 and 150, and their
    // middle, 125, is in zone 5.
    p.ftp_used_w = 200;
    auto b = PlanHelpers::blocks(p);
    EXPECT_EQ(b[0].startLevel, 100);
    EXPECT_EQ(b[0].endLevel, 150);
    EXPECT_EQ(b[0].zone, 5);
    EXPECT_EQ(b[1].start_s, 60);
    EXPECT_TRUE(b[1].isOpen);
    EXPECT_EQ(b[2].start_s, 360);
    EXPECT_EQ(b[2].startLevel, 150);
    EXPECT_EQ(b[2].zone, 5);
    EXPECT_TRUE(b[2].allOut);

    // Without an FTP the steps in watts keep raw watts and lose their zone, but the step given in
    // percent needs no conversion and keeps both level and zone.
    p.ftp_used_w.reset();
    b = PlanHelpers::blocks(p);
    EXPECT_EQ(b[0].startLevel, 200);
    EXPECT_EQ(b[0].endLevel, 300);
    EXPECT_EQ(b[0].zone, std::nullopt);
    EXPECT_EQ(b[1].startLevel, 90);
    EXPECT_EQ(b[1].zone, 4);
    EXPECT_EQ(b[2].zone, std::nullopt);
    // The presence of the percent list is what counts, not its contents: even an empty one gives
    // the all-out step its zone 5 back without an FTP.
    p.steps[2].target_pct = std::vector<double>{};
    EXPECT_EQ(PlanHelpers::blocks(p)[2].zone, 5);
    EXPECT_TRUE(PlanHelpers::blocks(TrainerProgram{}).empty());
}

} // namespace
} // namespace taldo::core
