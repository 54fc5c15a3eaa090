/*
 * Pins the arithmetic behind the WBal balance, the Rolling mean and the cadence band on
 * hand-worked values. WBal and Rolling keep state, so the expected numbers depend on the order of
 * the pushes, and each push returns the result after it. The band is a plain function of cadence,
 * bounds and tolerance.
 */
#include "core/player/CadenceBand.h"
#include "core/player/Rolling.h"
#include "core/player/WBal.h"
#include "core/support/Record.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::core {
namespace {

TEST(WBal, OddRecoveryCountsAsOne)
{
    for (double r : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(WBal(250, 20000, r).recovery(), 1) << r;
    EXPECT_EQ(WBal(250, 20000, 1.5).recovery(), 1.5);
    EXPECT_EQ(WBal(250, 20000, 1).balance(), 20000);
}

TEST(WBal, SpendsAboveAndRecoversBelowCp)
{
    WBal w(250, 20000, 1);
    for (int i = 0; i < 60; ++i)
        w.push(350.0);
    // 60 pushes at 100 W above 250 spend 60 × 100 = 6000 of the 20000.
    EXPECT_DOUBLE_EQ(w.balance(), 14000);
    // A missing power counts as 0 W, and recovery scales with the share already spent: 250 × 6000
    // / 20000 = 75.
    EXPECT_DOUBLE_EQ(w.push(std::nullopt), 14075);
    EXPECT_DOUBLE_EQ(w.push(250.0), 14075);

    WBal scaled(250, 20000, 2);
    for (int i = 0; i < 60; ++i)
        scaled.push(350.0);
    EXPECT_DOUBLE_EQ(scaled.push(150.0), 14000 + 6000.0 * 2 * 100 / 20000);
}

TEST(WBal, GoesBelowZero)
{
    WBal w(250, 1000, 1);
    for (int i = 0; i < 20; ++i)
        w.push(350.0);
    EXPECT_DOUBLE_EQ(w.balance(), -1000);
}

TEST(Rolling, MeanOfPresentValuesInTheWindow)
{
    Rolling r(3);
    EXPECT_EQ(r.push(100.0), 100);
    EXPECT_EQ(r.push(200.0), 150);
    EXPECT_EQ(r.push(std::nullopt), 150);
    EXPECT_EQ(r.push(400.0), 300);
    // The window holds nothing, 400, nothing. Empty slots take up room but not a share of the
    // divisor, so the mean is 400 / 1.
    EXPECT_EQ(r.push(std::nullopt), 400);
    EXPECT_EQ(r.push(std::nullopt), 400);
    EXPECT_EQ(r.push(std::nullopt), std::nullopt);
}

TEST(CadenceBand, Table)
{
    struct Row {
        const char *name;
        std::optional<std::int64_t> rpm;
        std::optional<double> lo, hi;
        std::optional<CadenceBand> expected;
    };
    const Row rows[] = {
        {"just inside the low tolerance", 83, 85, 95, CadenceBand::inRange},
        {"below the low tolerance", 82, 85, 95, CadenceBand::low},
        {"just inside the high tolerance", 97, 85, 95, CadenceBand::inRange},
        {"above the high tolerance", 98, 85, 95, CadenceBand::high},
        {"only lo, fast", 120, 85, std::nullopt, CadenceBand::inRange},
        {"only lo, slow", 80, 85, std::nullopt, CadenceBand::low},
        {"only hi, slow", 50, std::nullopt, 100, CadenceBand::inRange},
        {"only hi, fast", 103, std::nullopt, 100, CadenceBand::high},
        {"no bounds", 90, std::nullopt, std::nullopt, std::nullopt},
        {"no cadence", std::nullopt, 85, 95, std::nullopt},
    };
    // The tolerance of 2 widens both bounds, ends included: for 85 to 95, 83 and 97 are in range
    // while 82 and 98 are not.
    for (const auto &row : rows)
        EXPECT_EQ(cadenceBandOf(row.rpm, row.lo, row.hi, 2), row.expected) << row.name;
    EXPECT_EQ(toString(CadenceBand::inRange), "inRange");
    EXPECT_EQ(parseEnum<CadenceBand>("in_range"), std::nullopt);
}

} // namespace
} // namespace taldo::core
