/*
 * Checks the one-second model that turns power into speed and distance, first against worked
 * values and then at its edges. nextSpeed computes a speed from the previous one without keeping
 * state; push uses a second's power and device speed to advance a road object that holds speed,
 * distance and counts of virtual and device seconds. Those counts decide the source, so the order
 * and kind of pushes matter as much as their values.
 */
#include "core/player/VirtualRoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core {
namespace {

// Mass in kg, drag area, rolling coefficient, drivetrain efficiency and air density, given by
// position, so the order must match the fields of RoadParams.
const RoadParams kReference{74, 0.358, 0.00527, 0.976, 1.2041};

TEST(VirtualRoad, StartsAtRest)
{
    VirtualRoad road(kReference);
    EXPECT_EQ(road.speed_ms(), 0);
    EXPECT_EQ(road.distance_m(), 0);
    // The source is empty and not virtual, because no second has been pushed from which to tell.
    EXPECT_EQ(road.source(), std::nullopt);
}

TEST(VirtualRoad, ReferenceRoadAccelerates)
{
    VirtualRoad road(kReference);
    // From rest, one second at 200 W and 0.976 efficiency gives 195.2 J; set equal to half of 74
    // kg times v squared, that is 2.29688 m/s. Later seconds gain less, as resistance grows with
    // speed.
    const double speeds[] = {2.29688, 3.20052, 3.87263};
    // Each second adds the mean of its start and end speeds: 2.29688 / 2 = 1.14844, then (2.29688
    // + 3.20052) / 2 more.
    const double distances[] = {1.14844, 3.89715, 7.43372};
    for (int i = 0; i < 3; ++i) {
        road.push(200.0, std::nullopt);
        EXPECT_NEAR(road.speed_ms(), speeds[i], 1e-5) << i;
        EXPECT_NEAR(road.distance_m(), distances[i], 1e-5) << i;
    }
    for (int i = 0; i < 600; ++i)
        road.push(200.0, std::nullopt);
    // After ten minutes the speed has settled where resistance uses up all the power that reaches
    // the wheel.
    EXPECT_NEAR(road.speed_ms(), 9.0646, 1e-4);
    EXPECT_EQ(road.source(), RoadSource::virtual_);
}

TEST(VirtualRoad, CoastsDownWithoutPower)
{
    const double expected[] = {9.65097, 9.32241, 9.01245};
    double v = 10;
    for (double e : expected) {
        v = VirtualRoad::nextSpeed(v, std::nullopt, kReference);
        EXPECT_NEAR(v, e, 1e-5);
    }
    VirtualRoad road(kReference);
    road.push(300.0, std::nullopt);
    int seconds = 0;
    // The cap on seconds turns a road that never stops into a failed check instead of an endless
    // loop.
    while (road.speed_ms() > 0 && seconds < 10000) {
        road.push(std::nullopt, 0.0);
        ++seconds;
        ASSERT_GE(road.speed_ms(), 0);
    }
    EXPECT_LT(seconds, 10000);
    // The device reported 0.0 throughout, which does not count as a device speed, so those seconds
    // were coasted virtually.
    EXPECT_EQ(road.deviceSeconds(), 0);
}

TEST(VirtualRoad, NextSpeedTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        double v;
        std::optional<double> power;
        double expected;
    };
    // Taken from the function itself, so the last rows check that a bad speed acts exactly like
    // rest, whatever the value is.
    const double at200 = VirtualRoad::nextSpeed(0, 200.0, kReference);
    const Row rows[] = {
        {"zero power from rest", 0, 0.0, 0},
        {"absent power from rest", 0, std::nullopt, 0},
        {"negative power counts as none", 0, -50.0, 0},
        {"nan power counts as none", 0, nan, 0},
        {"infinite power counts as none", 0, inf, 0},
        {"negative speed counts as rest", -4, 200.0, at200},
        {"nan speed counts as rest", nan, 200.0, at200},
    };
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(VirtualRoad::nextSpeed(row.v, row.power, kReference), row.expected) << row.name;
}

TEST(VirtualRoad, DeviceSpeedOnlyFillsUnpoweredSeconds)
{
    VirtualRoad road(kReference);
    // Zero power counts as unpowered. The road takes the device's speed at once and covers the
    // full 5 m, without averaging with the rest it started from.
    road.push(0.0, 5.0);
    EXPECT_EQ(road.speed_ms(), 5);
    EXPECT_EQ(road.distance_m(), 5);
    EXPECT_EQ(road.source(), RoadSource::device);

    road.push(std::nullopt, 6.0);
    EXPECT_EQ(road.distance_m(), 11);

    // A powered second ignores the device and averages the speeds.
    const double next = VirtualRoad::nextSpeed(6, 250.0, kReference);
    // The powered second starts from the 6 m/s the device left behind, so the change of source
    // causes no jump in speed.
    road.push(250.0, 6.0);
    EXPECT_DOUBLE_EQ(road.speed_ms(), next);
    EXPECT_DOUBLE_EQ(road.distance_m(), 11 + (6 + next) * 0.5);
    EXPECT_EQ(road.source(), RoadSource::mixed);
    EXPECT_EQ(road.deviceSeconds(), 2);
    EXPECT_EQ(road.virtualSeconds(), 1);
}

TEST(VirtualRoad, UnusableDeviceSpeedCoasts)
{
    for (double bad : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        VirtualRoad road(kReference);
        // The 0.0 case pushes absent power and the others zero power, so both forms of no power
        // meet an unusable device speed.
        road.push(bad == 0.0 ? std::optional<double>() : std::optional<double>(0.0), bad);
        EXPECT_EQ(road.source(), RoadSource::virtual_) << bad;
        EXPECT_EQ(road.speed_ms(), 0) << bad;
    }
}

TEST(VirtualRoad, SourceNamesAreRaw)
{
    EXPECT_EQ(toString(RoadSource::virtual_), "virtual");
    EXPECT_EQ(parseEnum<RoadSource>("mixed"), RoadSource::mixed);
    // Names are matched exactly, including case, and an unknown one gives no value instead of
    // throwing.
    EXPECT_EQ(parseEnum<RoadSource>("Mixed"), std::nullopt);
    EXPECT_EQ(json::encodeText(RoadParams{74, 0.358, 0.00527, 0.976, 1.2041}),
              R"({"cda_m2":0.358,"crr":0.00527,"eta":0.976,"mass_kg":74,"rho":1.2041})");
    // The text lacks rho; a road with a missing field is refused, not filled in.
    EXPECT_THROW(json::decodeText<RoadParams>(R"({"mass_kg":74,"cda_m2":0.3,"crr":0.004,"eta":0.97})"),
                 json::DecodeError);
}

} // namespace
} // namespace taldo::core
