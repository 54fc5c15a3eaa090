/*
 * Feeds advertisement payloads, written as hex text, to GoveeReading::parse and compares the whole
 * reading, then checks the name helpers. A payload starts with a two-byte company number, low byte
 * first, and the data after it is decoded by a layout chosen from its length, the company and the
 * advertised name. A refused payload gives nullopt, while a recognised one with an unusable value
 * gives a reading with its error flag set and no temperature or humidity.
 */
#include "core/blecodec/Govee.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using test::hex;

// Builds the expected value of a successful parse, with the error flag false; failed readings are
// spelled out in the table instead.
std::optional<GoveeReading> reading(std::string model, double t, double h, std::int64_t battery)
{
    return GoveeReading{std::move(model), t, h, battery, false};
}

TEST(Govee, Table)
{
    struct Case {
        const char *what;
        const char *bytes;
        // The advertised name, or nullopt when the device sent none and the company number has to
        // decide.
        std::optional<std::string_view> name;
        std::optional<GoveeReading> expected;
    };
    const auto none = std::nullopt;
    // Packed layout: 03 9B 4B is 236363, where 236 is 23.6 degrees and the remaining 363 is 36.3
    // %. The top bit is the sign, so 81 86 A0 is minus 100000, or -10.0. In the battery byte B2
    // the top bit reports an error and the rest is 50. Little-endian layout: 34 08 is 2100, or
    // 21.0 degrees, and 70 17 is 6000, or 60.0 %; there a battery byte of FF stays 255. Both
    // layouts accept -40 to 100 degrees inclusive. Lengths in the case names leave out the two
    // company bytes.
    const Case cases[] = {
        {"packed, named", "88 EC 00 03 9B 4B 64 00", "GVH5075_1A2B", reading("H5075", 23.6, 36.3, 100)},
        {"packed, company only", "88 EC 00 03 9B 4B 64 00", none, reading("H5072/H5075", 23.6, 36.3, 100)},
        {"negative", "88 EC 00 81 86 A0 64 00", none, reading("H5072/H5075", -10.0, 0.0, 100)},
        {"flagged by the device", "88 EC 00 03 9B 4B B2 00", none, GoveeReading{"H5072/H5075", none, none, 50, true}},
        {"too hot", "88 EC 00 0F 55 C8 64 00", none, GoveeReading{"H5072/H5075", none, none, 100, true}},
        {"hottest accepted", "88 EC 00 0F 42 40 64 00", none, reading("H5072/H5075", 100.0, 0.0, 100)},
        {"coldest accepted", "88 EC 00 86 1A 80 64 00", none, reading("H5072/H5075", -40.0, 0.0, 100)},
        {"too cold", "88 EC 00 86 1E 68 64 00", none, GoveeReading{"H5072/H5075", none, none, 100, true}},
        {"list B at offset 2", "01 00 00 00 03 9B 4B 64", "GVH5102_77", reading("H5102", 23.6, 36.3, 100)},
        {"GV5179 name", "99 99 00 00 03 9B 4B 64", "GV5179X", reading("H5179", 23.6, 36.3, 100)},
        {"length 8, company 0x0001", "01 00 00 00 03 9B 4B 64 00 00", none, reading("H5108", 23.6, 36.3, 100)},
        {"length 6, company 0x0001", "01 00 00 00 03 9B 4B 64", none, none},
        {"little-endian H5074", "88 EC 00 34 08 70 17 64 02", "Govee_H5074_X", reading("H5074", 21.0, 60.0, 100)},
        {"H5074 by company", "88 EC 00 34 08 70 17 64 02", none, reading("H5074", 21.0, 60.0, 100)},
        {"H5074 negative", "88 EC 00 9C FF 70 17 FF 02", none, reading("H5074", -1.0, 60.0, 255)},
        {"little-endian too cold", "88 EC 00 03 9B 4B 66 00 00", none, GoveeReading{"H5074", none, none, 0, true}},
        {"little-endian hottest accepted", "88 EC 00 10 27 70 17 64 02", none, reading("H5074", 100.0, 60.0, 100)},
        {"little-endian too hot", "88 EC 00 11 27 70 17 64 02", none, GoveeReading{"H5074", none, none, 100, true}},
        {"little-endian coldest accepted", "88 EC 00 60 F0 70 17 64 02", none, reading("H5074", -40.0, 60.0, 100)},
        {"little-endian just too cold", "88 EC 00 5F F0 70 17 64 02", none, GoveeReading{"H5074", none, none, 100, true}},
        {"H5179 by company", "01 88 01 00 01 01 E4 06 4C 16 64", none, reading("H5179", 17.64, 57.08, 100)},
        {"H5179 too hot", "01 88 01 00 01 01 FF 7F 4C 16 64", none, GoveeReading{"H5179", none, none, 100, true}},
        {"H5051 too hot", "88 EC 01 FF 7F 70 17 64 00 00 00", none, GoveeReading{"H5051", none, none, 100, true}},
        {"H5178 by company", "01 00 01 01 00 03 9B 4B 64 00 00", none, reading("H5178", 23.6, 36.3, 100)},
        {"H5178 with a non-zero third byte", "01 00 01 01 01 03 9B 4B 64 00 00", none, none},
        {"B5178 by name", "FF FF 01 01 00 03 9B 4B 64 00 00", "B5178_1", reading("B5178", 23.6, 36.3, 100)},
        {"rule 4 before rule 5", "88 EC 01 34 08 70 17 64 00 00 00", "B5178", reading("H5051", 21.0, 60.0, 100)},
        {"H5052 by name", "FF FF 01 34 08 70 17 64 00 00 00", "GVH5052", reading("H5052", 21.0, 60.0, 100)},
        {"unknown company", "FF FF 00 03 9B 4B 64 00", none, none},
        {"refused company", "4C 00 00 03 9B 4B 64 00", "GVH5075", none},
        {"too short", "88 EC", "GVH5075", none},
        {"no rule for length 5", "88 EC 00 03 9B 4B 64", "GVH5075", none},
        {"name match is case-sensitive", "FF FF 00 03 9B 4B 64 00", "gvh5075", none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison covers the model too, so a payload decoded by the wrong rule fails even
        // when its numbers agree.
        EXPECT_EQ(GoveeReading::parse(hex(c.bytes), c.name), c.expected);
    }
}

TEST(Govee, MarkedPayloadLosesItsLast25Bytes)
{
    // 30 data bytes carrying INTELLI_ROCKS are cut to 5: no rule for that length.
    std::vector<std::uint8_t> bytes{0x88, 0xEC, 0x00, 0x03, 0x9B, 0x4B, 0x64};
    for (char c : std::string_view("INTELLI_ROCKS"))
        bytes.push_back(static_cast<std::uint8_t>(c));
    // 32 bytes are 2 for the company and 30 of data. The marker begins at data byte 5, so the cut
    // of 25 removes it whole and leaves 00 03 9B 4B 64.
    bytes.resize(32, 0);
    EXPECT_EQ(GoveeReading::parse(bytes, "GVH5075"), std::nullopt);

    // 31 data bytes cut to 6: the packed layout of the first six.
    std::vector<std::uint8_t> longer{0x88, 0xEC, 0x00, 0x03, 0x9B, 0x4B, 0x64, 0x00};
    for (char c : std::string_view("INTELLI_ROCKS"))
        longer.push_back(static_cast<std::uint8_t>(c));
    // One more byte before the marker gives 31 data bytes, and 31 - 25 = 6 is a length that has a
    // rule.
    longer.resize(33, 0);
    EXPECT_EQ(GoveeReading::parse(longer, "GVH5075"), reading("H5075", 23.6, 36.3, 100));

    // Without the marker a long payload is not cut, and has no rule.
    std::vector<std::uint8_t> plain{0x88, 0xEC, 0x00, 0x03, 0x9B, 0x4B, 0x64, 0x00};
    // The filler 0x41 is the letter A, so the marker text cannot appear by chance.
    plain.resize(33, 0x41);
    EXPECT_EQ(GoveeReading::parse(plain, "GVH5075"), std::nullopt);
}

TEST(Govee, Names)
{
    // Either prefix, Govee_ or GV, is taken off for display, and a name with neither is returned
    // unchanged.
    EXPECT_EQ(GoveeReading::displayName("Govee_H5179_ABCD"), "H5179_ABCD");
    EXPECT_EQ(GoveeReading::displayName("GVH5075_1A2B"), "H5075_1A2B");
    EXPECT_EQ(GoveeReading::displayName("Thermo"), "Thermo");
    EXPECT_FALSE(GoveeReading::isGoveeName(std::nullopt));
    // The prefix must match exactly: G without V fails here, and a lower-case v fails below.
    EXPECT_FALSE(GoveeReading::isGoveeName("GH5075"));
    EXPECT_TRUE(GoveeReading::isGoveeName("GV5179X"));
    EXPECT_TRUE(GoveeReading::isGoveeName("GVH5075_1A2B"));
    EXPECT_TRUE(GoveeReading::isGoveeName("Govee_H5179"));
    EXPECT_FALSE(GoveeReading::isGoveeName("Gv5179"));
}

} // namespace
} // namespace taldo::core::blecodec
