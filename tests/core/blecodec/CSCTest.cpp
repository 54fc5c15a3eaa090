/*
 * Checks the decoding of cycling speed and cadence packets, where a flags byte declares wheel and
 * crank data and a missing declared byte voids the whole result.
 */
#include "core/blecodec/CSC.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using test::hex;

TEST(CSC, Table)
{
    struct Case {
        const char *bytes;
        std::optional<CSCMeasurement> expected;
    };
    // Flags 03 declare both parts: 10 27 00 00 is 10000 wheel revolutions and 00 08 is event time
    // 2048. FC leaves bits 0 and 1 clear, so nothing is declared.
    const Case cases[] = {
        {"", std::nullopt},
        {"00", CSCMeasurement{}},
        {"FC 01 02", CSCMeasurement{}},
        {"03 10 27 00 00 00 08 0A 00 00 04", CSCMeasurement{10000, 2048, 10, 1024}},
        {"03 10 27 00 00 00 08 0A 00 00", std::nullopt},
        {"01 10 27 00 00 00 08 FF", CSCMeasurement{10000, 2048, std::nullopt, std::nullopt}},
        {"02 0A 00 00 04", CSCMeasurement{std::nullopt, std::nullopt, 10, 1024}},
        {"02 0A 00 00", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CSC::parse(hex(c.bytes)), c.expected);
    }
}

} // namespace
} // namespace taldo::core::blecodec
