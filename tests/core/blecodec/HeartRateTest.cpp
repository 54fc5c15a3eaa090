/*
 * Runs tables of raw characteristic bytes through the heart rate and battery decoders. Both give
 * nullopt for a payload that is too short, and both tolerate extra bytes at the end.
 */
#include "core/blecodec/Battery.h"
#include "core/blecodec/HeartRate.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using test::hex;

TEST(HeartRate, Table)
{
    struct Case {
        const char *bytes;
        std::optional<HeartRateMeasurement> expected;
    };
    // Flag 0x01 widens the rate to two bytes, so 48 01 is 328. Flag 0x08 adds two bytes that are
    // skipped, and 0x10 announces RR intervals in 1/1024 s: 00 04 is 1024, or 1000 ms. A lone byte
    // left after the last whole interval is dropped.
    const Case cases[] = {
        {"", std::nullopt},
        {"00", std::nullopt},
        {"00 48", HeartRateMeasurement{72, {}}},
        {"01 48", std::nullopt},
        {"01 48 01", HeartRateMeasurement{328, {}}},
        {"06 00", HeartRateMeasurement{0, {}}},
        {"10 48 00 04", HeartRateMeasurement{72, {1000.0}}},
        {"10 48 00 04 07", HeartRateMeasurement{72, {1000.0}}},
        {"10 48 00 04 01 00", HeartRateMeasurement{72, {1000.0, 0.9765625}}},
        {"00 48 00 04", HeartRateMeasurement{72, {}}},
        {"18 48 05", std::nullopt},
        {"18 48 05 00 00 02", HeartRateMeasurement{72, {500.0}}},
        {"19 48 00 05 00", HeartRateMeasurement{72, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(HeartRate::parse(hex(c.bytes)), c.expected);
    }
}

TEST(BatteryLevel, Table)
{
    EXPECT_EQ(BatteryLevel::parse(hex("64")), 100);
    EXPECT_EQ(BatteryLevel::parse(hex("00 FF")), 0);
    // 0x65 is 101, the first value above the valid 0 to 100 %.
    EXPECT_EQ(BatteryLevel::parse(hex("65")), std::nullopt);
    EXPECT_EQ(BatteryLevel::parse(hex("FF")), std::nullopt);
    EXPECT_EQ(BatteryLevel::parse(hex("")), std::nullopt);
}

} // namespace
} // namespace taldo::core::blecodec
