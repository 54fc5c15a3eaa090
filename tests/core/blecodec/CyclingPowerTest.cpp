#include "core/blecodec/CyclingPower.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using test::hex;

TEST(CyclingPower, Table)
{
    struct Case {
        const char *bytes;
        std::optional<PowerMeasurement> expected;
    };
    const Case cases[] = {
        {"00 00 C8", std::nullopt},
        {"00 00 C8 00", PowerMeasurement{200, std::nullopt, std::nullopt}},
        {"00 00 FF FF", PowerMeasurement{-1, std::nullopt, std::nullopt}},
        {"20 00 C8 00 0A 00 00 04", PowerMeasurement{200, 10, 1024}},
        // The balance byte moves the crank data past the end.
        {"21 00 C8 00 0A 00 00 04", std::nullopt},
        {"21 00 C8 00 32 0A 00 00 04", PowerMeasurement{200, 10, 1024}},
        // Accumulated energy declared but missing, though the crank data is complete.
        {"20 08 C8 00 0A 00 00 04", std::nullopt},
        // Wheel data (6 bytes) comes before the crank data.
        {"30 00 C8 00 01 02 03 04 05 06 0A 00 00 04", PowerMeasurement{200, 10, 1024}},
        // Bits 1, 3 and 12 to 15 declare nothing; trailing bytes are ignored.
        {"0A F0 C8 00 99", PowerMeasurement{200, std::nullopt, std::nullopt}},
        // Every optional field: 1+2+6+4+4+4+3+2+2+2 bytes.
        {"F5 0F 64 00 01 02 02 03 03 03 03 03 03 0B 00 00 08 04 04 04 04 05 05 05 05 06 06 06 07 07 08 08 09 09",
         PowerMeasurement{100, 11, 2048}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CyclingPower::parseMeasurement(hex(c.bytes)), c.expected);
    }
}

} // namespace
} // namespace taldo::core::blecodec
