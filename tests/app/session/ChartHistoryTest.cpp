/*
 * Pins down how a chart history grows from ride snapshots. `append` either adds one point to the
 * caller's vector or leaves it alone, and returns which of the two happened. The tests call it in
 * ride order on one vector, so each result depends on the points the earlier calls left there.
 */
#include "app/session/ChartHistory.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

session::Snapshot at(std::int64_t elapsed, std::int64_t power, std::optional<std::int64_t> setpoint = std::nullopt)
{
    session::Snapshot s;
    s.player.elapsed = elapsed;
    s.player.target = 200;
    s.player.setpoint = setpoint;
    s.reading.power_w = power;
    s.reading.hr_bpm = 140;
    return s;
}

TEST(ChartHistory, OnePointPerNewSecond)
{
    std::vector<ChartPoint> history;
    EXPECT_FALSE(ChartHistory::append(history, at(0, 150))) << "ride time 0 adds nothing";
    EXPECT_TRUE(ChartHistory::append(history, at(1, 180)));
    EXPECT_FALSE(ChartHistory::append(history, at(1, 190))) << "the first snapshot of a second is kept";
    // The setpoint 205 is charted in place of the target 200; the point for second 1 has no
    // setpoint and shows the target.
    EXPECT_TRUE(ChartHistory::append(history, at(2, 210, 205)));
    // Second 1 lies behind the newest point at 2, so a ride time that goes back adds nothing.
    EXPECT_FALSE(ChartHistory::append(history, at(1, 100)));
    EXPECT_EQ(history, (std::vector<ChartPoint>{{1, 180, 200, 140}, {2, 210, 205, 140}}));
}

// A resumed ride begins its chart at the resumed ride time.
TEST(ChartHistory, ResumedRideStartsWhereItIs)
{
    std::vector<ChartPoint> history;
    EXPECT_TRUE(ChartHistory::append(history, at(1834, 150)));
    EXPECT_EQ(history.front().t, 1834);
}

TEST(ChartHistory, CappedAtTenMinutes)
{
    std::vector<ChartPoint> history;
    for (std::int64_t t = 1; t <= 600; ++t)
        ChartHistory::append(history, at(t, 100));
    ASSERT_EQ(history.size(), 600u);
    // The 601st point pushes out the oldest.
    EXPECT_TRUE(ChartHistory::append(history, at(601, 100)));
    EXPECT_EQ(history.size(), 600u);
    EXPECT_EQ(history.front().t, 2);
    EXPECT_EQ(history.back().t, 601);
}

} // namespace
} // namespace taldo::app::test
