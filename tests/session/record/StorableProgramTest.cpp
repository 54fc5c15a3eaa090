/*
 * Checks how a trainer program is cleaned before it is stored as a record. A program filled with
 * finite numbers is spoilt in one place after another, passed through the cleaning and compared
 * with what should remain. The result must also encode to JSON without throwing.
 */
#include "session/StorableProgram.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::session {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Leaves ftp_used_w unset, which lets the plain sample stand as the expected result once a bad FTP
// has been removed.
core::TrainerProgram sample()
{
    core::TrainerProgram p;
    p.kind = "library";
    p.title = "Umbral";
    core::ProgramStep a;
    a.kind = "work";
    a.duration_s = 600;
    a.target_lo_w = 200;
    a.target_hi_w = 210;
    a.erg_w = 205;
    a.target_pct = std::vector<double>{80, 84};
    core::ProgramStep b;
    b.index = 1;
    b.kind = "free";
    b.cadence_lo = 85;
    p.steps = {a, b};
    p.thresholds = {{"ftp", 250, "W", std::nullopt, "manual", std::nullopt}};
    p.power_zones = {{"Z1", 0, 137.5}, {"Z2", 137.5, std::nullopt}};
    p.hr_zones = {{"Z1", 0, 120}};
    p.rules = {{"autopause_s", 8}};
    p.wbal_model = core::WBalModel{"skiba", 1.2, "servidor"};
    p.road = core::ProgramRoad{80, {70, "kg", {}, "perfil"}, {10, "kg", {}, "perfil"}, {0.3, "m2", {}, "x"},
                               {0.004, "", {}, "x"},        {0.97, "", {}, "x"},          {1.2, "kg/m3", {}, "x"},
                               "estimado"};
    return p;
}

// Every number a record could not write, and an FTP that is no FTP, is
// taken out; everything else is kept as it was.
TEST(StorableProgram, LeavesNoNumberARecordCannotWrite)
{
    auto withFtp = sample();
    withFtp.ftp_used_w = 250;
    EXPECT_EQ(storableProgram(withFtp), withFtp);
    // 0 and -5 could be written as numbers but are no FTP, so being finite is not enough.
    for (const double ftp : {-inf, inf, nan, 0.0, -5.0}) {
        auto p = withFtp;
        p.ftp_used_w = ftp;
        EXPECT_EQ(storableProgram(p), sample()) << ftp;
    }

    auto p = sample();
    p.total_s = inf;
    p.steps[0].target_lo_w = nan;
    p.steps[0].duration_s = inf;
    // One bad entry drops the whole list, the finite 80 included.
    p.steps[0].target_pct = std::vector<double>{80, -inf};
    p.steps[1].cadence_lo = nan;
    // An entry whose own value is bad vanishes whole, as do the added heart rate zone and rule
    // below; expected therefore does not mention them.
    p.thresholds.push_back({"lthr", nan, "bpm", std::nullopt, "manual", std::nullopt});
    p.power_zones[0].hi = inf;
    p.hr_zones.push_back({"Z2", nan, std::nullopt});
    p.rules["spiral_power_drop"] = nan;
    p.wbal_model->recovery_scale = inf;
    p.road->crr.value = nan;
    const auto kept = storableProgram(p);
    EXPECT_NO_THROW(core::json::encode(kept));
    auto expected = sample();
    expected.steps[0].target_lo_w.reset();
    expected.steps[0].duration_s.reset();
    expected.steps[0].target_pct.reset();
    expected.steps[1].cadence_lo.reset();
    // Only the upper edge goes: the zone stays, now without an upper limit.
    expected.power_zones[0].hi.reset();
    // One bad number drops the whole model, and likewise the whole road.
    expected.wbal_model.reset();
    expected.road.reset();
    EXPECT_EQ(kept, expected);
}

} // namespace
} // namespace taldo::session
