/*
 * Checks which chainring and cog pairs FixedGear::make accepts, how cadence derives crank rpm from
 * road speed, and how a gear passes through JSON. Gears are built through make, which gives an
 * empty optional for a refused pair, and the JSON decoder is held to the same limits.
 */
#include "core/blecodec/FixedGear.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::core::blecodec {
namespace {

TEST(FixedGear, OnlySupportedGearsExist)
{
    EXPECT_TRUE(FixedGear::make(22, 14));
    EXPECT_TRUE(FixedGear::make(60, 18));
    EXPECT_FALSE(FixedGear::make(21, 14));
    EXPECT_FALSE(FixedGear::make(61, 18));
    // 14 and 18 are accepted above while 15 to 17 are refused, so the cog is a set of values and
    // not a range.
    for (std::int64_t cog : {0, 13, 15, 16, 17, 19, -14})
        EXPECT_FALSE(FixedGear::make(50, cog)) << cog;
    EXPECT_DOUBLE_EQ(FixedGear::make(50, 14)->ratio(), 50.0 / 14.0);
}

TEST(FixedGear, CadenceFromSpeed)
{
    const auto g5014 = *FixedGear::make(50, 14);
    const auto g5318 = *FixedGear::make(53, 18);
    const auto g3618 = *FixedGear::make(36, 18);
    // The speed is in m/s and 2.096 is the metres per wheel turn: 10 * 60 / (3.5714 * 2.096) =
    // 80.15 rpm.
    EXPECT_NEAR(*g5014.cadence(10, 200), 80.15, 0.005);
    EXPECT_DOUBLE_EQ(*g5014.cadence(10, 200), 10 * 60 / ((50.0 / 14.0) * 2.096));
    EXPECT_NEAR(*g5318.cadence(8, 30), 77.78, 0.005);
    // Just below the limit of 30 for the second argument there is no cadence; 30 itself still gave
    // one above.
    EXPECT_EQ(g3618.cadence(5, 29.9), std::nullopt);
    // At zero speed the answer is 0 rpm even without a second argument, so the speed has to be
    // tested first.
    EXPECT_EQ(g5014.cadence(0, std::nullopt), 0.0);
    EXPECT_EQ(g5014.cadence(-1, 200), 0.0);
    EXPECT_EQ(g5014.cadence(std::nullopt, 200), std::nullopt);
    EXPECT_EQ(g5014.cadence(10, std::nullopt), std::nullopt);
    EXPECT_EQ(g5014.cadence(10, std::nan("")), std::nullopt);
}

TEST(FixedGear, Json)
{
    EXPECT_EQ(json::decodeText<FixedGear>(R"({"chainring":50,"cog":14})"), FixedGear::make(50, 14));
    try {
        json::decodeText<FixedGear>(R"({"chainring":50,"cog":15})");
        FAIL() << "an unsupported cog decoded";
    } catch (const json::DecodeError &e) {
        EXPECT_EQ(e.reason(), "chainring or cog out of range");
    }
    try {
        // Inside an array the message gains the index of the failing element, here [1].
        json::decodeText<std::vector<FixedGear>>(R"([{"chainring":50,"cog":14},{"chainring":70,"cog":14}])");
        FAIL() << "an oversized chainring decoded";
    } catch (const json::DecodeError &e) {
        EXPECT_EQ(std::string(e.what()), "[1]: chainring or cog out of range");
    }
    EXPECT_THROW(json::decodeText<FixedGear>(R"({"chainring":50})"), json::DecodeError);
    EXPECT_THROW(json::decodeText<FixedGear>(R"({"chainring":50.5,"cog":14})"), json::DecodeError);
    const auto gear = *FixedGear::make(53, 18);
    EXPECT_EQ(json::encodeText(gear), R"({"chainring":53,"cog":18})");
    EXPECT_EQ(json::decodeText<FixedGear>(json::encodeText(gear)), gear);
}

} // namespace
} // namespace taldo::core::blecodec
