#include "session/PowerMatch.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

MatchOut out(std::optional<std::int64_t> command, std::int64_t offset, MatchState state)
{
    return {command, offset, state};
}

TEST(PowerMatch, OffAndFallback)
{
    PowerMatch m;
    EXPECT_EQ(m.step(std::nullopt, 190, true), MatchOut::off);
    EXPECT_EQ(m.step(200, 190, false), out(200, 0, MatchState::off));
    EXPECT_EQ(m.step(0, 190, true), out(0, 0, MatchState::off));
    EXPECT_EQ(m.step(-5, 190, true), out(-5, 0, MatchState::off));
    EXPECT_EQ(m.step(200, std::nullopt, true), out(200, 0, MatchState::fallback));
    EXPECT_DOUBLE_EQ(m.bound(200), 30);
    EXPECT_DOUBLE_EQ(m.bound(300), 40);
    EXPECT_DOUBLE_EQ(m.bound(266), 39.9);
}

// Target 200 W, meter steady at 190 W: five settling steps, then the offset
// starts at 3 W and grows with the integral, 1 W a second, up to the 30 W bound.
TEST(PowerMatch, TraceFrom200WithTheMeterAt190)
{
    PowerMatch m;
    std::vector<MatchOut> trace;
    for (int i = 0; i < 40; ++i)
        trace.push_back(m.step(200, 190, true));
    std::vector<MatchOut> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back(out(200, 0, MatchState::settling));
    for (int offset = 3; offset <= 30; ++offset)
        expected.push_back(out(200 + offset, offset, MatchState::tracking));
    while (expected.size() < trace.size())
        expected.push_back(out(230, 30, MatchState::tracking));
    EXPECT_EQ(trace, expected);

    // Pinned at the bound the integral stopped at 28 W; when the meter
    // overshoots it falls at once and the offset turns down by the full 3 W.
    EXPECT_EQ(m.step(200, 240, true), out(227, 27, MatchState::tracking));
}

TEST(PowerMatch, CarriesTheShareToTheNextTarget)
{
    PowerMatch m;
    for (int i = 0; i < 6; ++i)
        m.step(200, 190, true);
    // 3 W at 200 W is a share of 0.015: 300 W restarts at 4.5 W.
    EXPECT_EQ(m.step(300, 190, true), out(305, 5, MatchState::settling));
    // A tick without meter falls back and keeps the share.
    EXPECT_EQ(m.step(300, std::nullopt, true), out(300, 0, MatchState::fallback));
    EXPECT_EQ(m.step(300, 290, true), out(305, 5, MatchState::settling));
    EXPECT_EQ(m.step(300, 290, false), out(300, 0, MatchState::off));
    EXPECT_EQ(m.step(300, 290, true), out(305, 5, MatchState::settling));
    // Switching power match forgets the share too.
    m.clear();
    EXPECT_EQ(m.step(300, 290, true), out(300, 0, MatchState::settling));
}

TEST(PowerMatch, ShareFromTwoHundredToThreeHundred)
{
    // A share of 0.05 reached at 200 W restarts a 300 W target at 15 W.
    MatchParams fast;
    fast.rate_w_s = 100;
    fast.kp = 0;
    fast.ki = 1;
    fast.settle_s = 1;
    fast.avg_s = 1;
    PowerMatch m(fast);
    EXPECT_EQ(m.step(200, 190, true), out(200, 0, MatchState::settling));
    EXPECT_EQ(m.step(200, 190, true), out(210, 10, MatchState::tracking));
    EXPECT_EQ(m.step(300, 300, true), out(315, 15, MatchState::settling));
}

TEST(PowerMatch, OutputRoundsHalvesUp)
{
    MatchParams half;
    half.kp = 0;
    half.ki = 0.25;
    half.settle_s = 1;
    half.avg_s = 1;
    PowerMatch up(half);
    up.step(200, 190, true);
    EXPECT_EQ(up.step(200, 190, true), out(203, 3, MatchState::tracking)); // 2.5 W
    PowerMatch down(half);
    down.step(200, 210, true);
    EXPECT_EQ(down.step(200, 210, true), out(198, -2, MatchState::tracking)); // -2.5 W
}

} // namespace
} // namespace taldo::session
