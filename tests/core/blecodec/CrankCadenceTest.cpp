#include "core/blecodec/CrankCadence.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using Point = CrankCadence::Point;

TEST(CrankCadence, FirstSampleOnlySetsTheReference)
{
    CrankCadence c;
    EXPECT_EQ(c.update(10, 1024), std::nullopt);
    EXPECT_EQ(c.last(), (Point{10, 1024}));
}

TEST(CrankCadence, RepeatsNeverMoveTheReference)
{
    CrankCadence c;
    c.update(10, 1024);
    EXPECT_EQ(c.update(11, 2048), 60.0);
    EXPECT_EQ(c.update(11, 3072), std::nullopt); // crank at rest
    EXPECT_EQ(c.update(12, 2048), std::nullopt); // new count, old event time
    EXPECT_EQ(c.last(), (Point{11, 2048}));
    EXPECT_EQ(c.update(13, 4096), 60.0);
}

TEST(CrankCadence, CountersRollOver)
{
    CrankCadence c;
    c.update(65535, 65000);
    EXPECT_EQ(c.update(1, 1000), 80.0); // 2 revolutions over 1536/1024 s
}

TEST(CrankCadence, ImplausibleFiguresAreWithheldAndBecomeTheReference)
{
    CrankCadence c;
    c.update(100, 1000);
    // A sensor that restarted its counters: 65436 revolutions over ~38 s.
    EXPECT_EQ(c.update(0, 40000), std::nullopt);
    EXPECT_EQ(c.last(), (Point{0, 40000}));
    EXPECT_EQ(c.update(1, 41024), 60.0);
    // 250 rpm itself is kept; just above it is not.
    c.update(2, 42048);
    CrankCadence edge;
    edge.update(0, 0);
    EXPECT_EQ(edge.update(25, 6144), 250.0);
    EXPECT_EQ(edge.update(51, 12288), std::nullopt);
    EXPECT_EQ(edge.last(), (Point{51, 12288}));
}

} // namespace
} // namespace taldo::core::blecodec
