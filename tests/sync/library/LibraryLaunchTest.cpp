/*
 * These tests cover what is gathered to start a library workout: the athlete's thresholds, the
 * power and heart-rate zones, and the program built from them. Bike values are preferred and run
 * values fill the gaps. Thresholds feed the zones, whose percentages need a reference value, and
 * both feed the program. The small builders at the top make the cached server answers.
 */
#include "core/structure/WorkoutText.h"
#include "sync/LibraryLaunch.h"

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

api::ThresholdEntry entry(std::string metric, std::string discipline, std::optional<double> value)
{
    api::ThresholdEntry e;
    e.metric = std::move(metric);
    e.discipline = std::move(discipline);
    // Without a value the entry exists but has nothing in force, which must count as missing and
    // not as zero.
    if (value) {
        e.in_force = api::ThresholdValue{};
        e.in_force->value = *value;
    }
    return e;
}

api::ThresholdsOut cached(std::vector<api::ThresholdEntry> items)
{
    api::ThresholdsOut t;
    t.items = std::move(items);
    return t;
}

api::ProfileZoneOut zone(std::string name, std::optional<double> lo, std::optional<double> hi,
                         std::optional<double> loPct, std::optional<double> hiPct)
{
    api::ProfileZoneOut z;
    z.name = std::move(name);
    z.lo = lo;
    z.hi = hi;
    z.lo_pct = loPct;
    z.hi_pct = hiPct;
    return z;
}

api::ProfileZoneTableOut table(std::string kind, std::string discipline, std::string metric,
                               std::vector<api::ProfileZoneOut> zones)
{
    api::ProfileZoneTableOut t;
    t.kind = std::move(kind);
    t.discipline = std::move(discipline);
    t.metric = std::move(metric);
    t.zones = std::move(zones);
    return t;
}

TEST(LibraryLaunch, ThresholdsPreferTheGivenFTPAndBikeValuesInForce)
{
    // The given 250 beats the cached 240. For lthr the empty bike entry is passed over and bike
    // 170 wins over run 165, though the run entry comes first. hr_max exists only for running, so
    // 190 is used.
    const auto thresholds = cached({entry("ftp", "bike", 240), entry("lthr", "bike", std::nullopt),
                                    entry("lthr", "run", 165), entry("lthr", "bike", 170), entry("hr_max", "run", 190),
                                    entry("cp", "bike", 255), entry("wprime", "bike", 20000)});
    const auto given = LibraryLaunch::thresholds(250, thresholds);
    EXPECT_EQ(given, (core::Thresholds{250, 255, 20000, 170, 190}));
    EXPECT_EQ(LibraryLaunch::thresholds(std::nullopt, thresholds).ftp_w, 240);
    // A bike entry with no value in force does not block the fallback to the run value.
    EXPECT_EQ(LibraryLaunch::thresholds(std::nullopt, cached({entry("ftp", "bike", std::nullopt), entry("ftp", "run", 300)}))
                  .ftp_w,
              300);
    EXPECT_EQ(LibraryLaunch::thresholds(250, std::nullopt), (core::Thresholds{250, {}, {}, {}, {}}));
}

TEST(LibraryLaunch, ZonesComeFromPercentagesOfTheReferenceOrTheirOwnBounds)
{
    api::ProfileZonesOut zones;
    // The run power table stands first, so picking the bike one shows that the discipline decides
    // and not the order. The erase further down relies on these positions.
    zones.zones = {table("power", "run", "ftp", {zone("Z9", 1, 2, std::nullopt, std::nullopt)}),
                   table("power", "bike", "ftp",
                         {zone("Z2", 100, 150, 56, 75), zone("Z7", 400, std::nullopt, 150, std::nullopt),
                          zone("Zx", std::nullopt, 10, std::nullopt, std::nullopt)}),
                   table("hr", "bike", "hr_max", {zone("H1", std::nullopt, std::nullopt, 50, 60)}),
                   table("hr", "run", "lthr", {zone("R1", std::nullopt, std::nullopt, 50, 60)})};
    core::Thresholds t{250, {}, {}, 160, 200};
    // With an FTP of 250, 56% is 140 and 75% is 187.5, rounded to 188. Z7 has no upper percentage
    // and stays open. Zx has no lower bound and is left out.
    EXPECT_EQ(LibraryLaunch::zones("power", zones, t),
              (std::vector<core::Zone>{{"Z2", 140, 188}, {"Z7", 375, std::nullopt}}));
    // The table's metric picks the reference: 50% and 60% of the hr_max of 200, not of the lthr of
    // 160.
    EXPECT_EQ(LibraryLaunch::zones("hr", zones, t), (std::vector<core::Zone>{{"H1", 100, 120}}));
    t.ftp_w.reset();
    // With no FTP to take percentages of, the zones fall back to their own bounds in watts.
    EXPECT_EQ(LibraryLaunch::zones("power", zones, t),
              (std::vector<core::Zone>{{"Z2", 100, 150}, {"Z7", 400, std::nullopt}}));

    zones.zones.erase(zones.zones.begin() + 1, zones.zones.begin() + 3); // no bike tables left
    EXPECT_EQ(LibraryLaunch::zones("power", zones, t), (std::vector<core::Zone>{{"Z9", 1, 2}}));
    EXPECT_EQ(LibraryLaunch::zones("hr", zones, t), (std::vector<core::Zone>{{"R1", 80, 96}})); // of the LTHR
    EXPECT_TRUE(LibraryLaunch::zones("power", std::nullopt, t).empty());
}

TEST(LibraryLaunch, ProgramsFillOnlyTheirEmptyZoneLists)
{
    core::LibraryWorkout w;
    w.name = "Umbral";
    w.structure = core::WorkoutText::parse("10' 90%");
    api::ProfileZonesOut zones;
    zones.zones = {table("power", "bike", "ftp", {zone("Z4", std::nullopt, std::nullopt, 90, 105)})};
    const core::Thresholds t{250, {}, {}, {}, {}};
    const auto program = LibraryLaunch::program(w, t, core::LiveRules::defaults(), zones, "2024-03-05");
    EXPECT_EQ(program.kind, "library");
    EXPECT_EQ(program.title, "Umbral");
    EXPECT_EQ(program.on, "2024-03-05");
    // 90% and 105% of 250 W are 225 and 262.5, which rounds to 263.
    EXPECT_EQ(program.power_zones, (std::vector<core::Zone>{{"Z4", 225, 263}}));
    // No heart-rate table is cached, so that list stays empty without an error.
    EXPECT_TRUE(program.hr_zones.empty());
    EXPECT_EQ(program.power_zones_model, "manual");
    // The workout's target is a percentage, so it cannot be turned into a program without an FTP.
    EXPECT_THROW(LibraryLaunch::program(w, core::Thresholds{}, core::LiveRules::defaults(), zones, "2024-03-05"),
                 core::MissingThreshold);
}

} // namespace
} // namespace taldo::sync
