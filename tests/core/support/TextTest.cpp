/*
 * Covers the helpers for text and for rounding. The text tests deal with UTF-8 boundaries, case
 * and white space, and with strict number parsing and printing that does not depend on the locale.
 * The rounding tests set three ways of treating halves side by side and check that casts, sums and
 * products stop at the type's limits instead of overflowing.
 */
#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core {
namespace {

TEST(Text, CountsAndCutsAtCharacterBoundaries)
{
    // Five characters of 1, 2, 1, 3 and 4 bytes, 11 in all. The literal is split before each "b"
    // because a hex escape would otherwise take that letter as another digit.
    const std::string s = "a\xC3\xB1" "b\xE2\x82\xAC" "\xF0\x9F\x9A\xB4"; // a ñ b € 🚴
    EXPECT_EQ(text::codePointCount(s), 5u);
    EXPECT_EQ(text::codePointCount("\xFF\xC3"), 2u); // invalid bytes count one each
    EXPECT_EQ(text::prefixBytes(s, 2), "a");          // ñ would be split
    EXPECT_EQ(text::prefixBytes(s, 3), "a\xC3\xB1");
    // Six bytes would end inside €, which fills bytes 5 to 7, so the cut falls back to byte 4.
    EXPECT_EQ(text::prefixBytes(s, 6), "a\xC3\xB1" "b");
    EXPECT_EQ(text::prefixBytes(s, 100), s);
    EXPECT_EQ(text::prefixCodePoints(s, 4), "a\xC3\xB1" "b\xE2\x82\xAC");
    EXPECT_TRUE(text::isValidUtf8(s));
    EXPECT_FALSE(text::isValidUtf8(s.substr(0, s.size() - 1)));
    EXPECT_FALSE(text::isValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(text::isValidUtf8("\xC0\xAF"));     // overlong
}

TEST(Text, LowerCasesWithTheFullMappingAndTrimsUnicodeSpace)
{
    EXPECT_EQ(text::lowercased("ÁRBOL Ñandú"), "árbol ñandú");
    EXPECT_EQ(text::lowercased("\xC4\xB0"), "i\xCC\x87"); // İ becomes two characters
    EXPECT_EQ(text::trimmed("\xC2\xA0 \t x y \xE2\x80\xAF\xE3\x80\x80\n"), "x y");
    EXPECT_EQ(text::trimmed(" \xE2\x80\x8B "), "\xE2\x80\x8B"); // zero-width space is not White_Space
    EXPECT_EQ(text::trimmed("   "), "");
    // Unlike trimmed, trimmedSpaces stops at line breaks, even when a space follows one.
    EXPECT_EQ(text::trimmedSpaces("\xC2\xA0 \t x y \xE2\x80\xAF\xE3\x80\x80"), "x y");
    EXPECT_EQ(text::trimmedSpaces(" x\n"), "x\n"); // line breaks stay
    EXPECT_EQ(text::trimmedSpaces("\r x"), "\r x");
}

TEST(Text, ParsesDecimalNumbersOnly)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    };
    // An empty value means that the text is rejected. The whole text must be a number, so
    // surrounding spaces, a decimal comma and an exponent without digits all fail, as do hex, inf
    // and nan.
    const Case cases[] = {
        {"12", 12},        {"-3.5", -3.5},    {"+4", 4},         {".5", 0.5},   {"5.", 5},
        {"1e3", 1000},     {"2.5E-1", 0.25},  {"0", 0},          {"", {}},      {"-", {}},
        {".", {}},         {"1e", {}},        {"0x10", {}},      {"inf", {}},   {"nan", {}},
        {"Infinity", {}},  {" 1", {}},        {"1 ", {}},        {"1,5", {}},   {"--1", {}},
        {"1e+", {}},       {"١", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::parseDecimal(c.text), c.value) << c.text;
    // Well-formed numbers outside the range of double are not rejected: they become infinity or
    // zero.
    EXPECT_EQ(text::parseDecimal("1e400"), HUGE_VAL);
    EXPECT_EQ(text::parseDecimal("-1e400"), -HUGE_VAL);
    EXPECT_EQ(text::parseDecimal("1e-400"), 0.0);
    EXPECT_EQ(text::parseDecimal("0." + std::string(400, '0') + "1"), 0.0); // tiny without an exponent
    // The exponent is negative, but the value is 1e390 and still overflows. Judging by the
    // exponent's sign alone would give zero.
    EXPECT_EQ(text::parseDecimal("1" + std::string(400, '0') + "e-10"), HUGE_VAL);
    EXPECT_EQ(text::parseDecimal("0.0001e-400"), 0.0);
    EXPECT_EQ(text::parseInteger("-42"), -42);
    EXPECT_EQ(text::parseInteger("+7"), 7);
    // A single sign is allowed, though a leading + is accepted.
    EXPECT_EQ(text::parseInteger("+-7"), std::nullopt);
    EXPECT_EQ(text::parseInteger("4.0"), std::nullopt);
    EXPECT_EQ(text::parseInteger("99999999999999999999"), std::nullopt);
}

TEST(Text, PrintsNumbersWithoutTheLocale)
{
    EXPECT_EQ(text::shortest(0.1), "0.1");
    EXPECT_EQ(text::shortest(3600), "3600");
    EXPECT_EQ(text::shortest(1e-05), "1e-05");
    struct Case {
        double value;
        int decimals;
        const char *text;
    };
    const Case cases[] = {
        {12.25, 1, "12,2"}, // the binary value is exactly 12.25: ties go to even
        {12.35, 1, "12,3"}, // 12.35 is stored just below the half
        {0.05, 1, "0,1"},   // 0.05 is stored just above the half
        {-0.04, 1, "-0,0"}, {7, 1, "7,0"}, {1234.5678, 2, "1234,57"}, {2.5, 0, "2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::fixed(c.value, c.decimals, ','), c.text) << c.value;
    // Rounding carries through all the digits, from 99.95 to 100,0.
    EXPECT_EQ(text::fixed1Comma(99.95), "100,0");
    EXPECT_EQ(text::fixed(NAN, 1), "nan");
}

TEST(Rounding, ThreeFormsAndSaturation)
{
    struct Case {
        double x, awayFromZero, toEven, halfUp;
    };
    // The forms part only at halves: -2.5 goes to -3 away from zero, and to -2 both to even and
    // upwards. The -0 is an integer zero, and == treats both signs of zero alike.
    const Case cases[] = {
        {2.5, 3, 2, 3}, {3.5, 4, 4, 4}, {-2.5, -3, -2, -2}, {-0.5, -1, -0, 0}, {1.49, 1, 1, 1}, {-1.5, -2, -2, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(roundHalfAwayFromZero(c.x), c.awayFromZero) << c.x;
        EXPECT_EQ(roundHalfToEven(c.x), c.toEven) << c.x;
        EXPECT_EQ(roundHalfUp(c.x), c.halfUp) << c.x;
    }
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(saturatingCast(1e300), max64);
    EXPECT_EQ(saturatingCast(-1e300), min64);
    // The literal has no exact double and becomes 2^63, one above the maximum, so a bare cast
    // would be undefined.
    EXPECT_EQ(saturatingCast(9223372036854775807.0), max64); // 2^63 itself
    EXPECT_EQ(saturatingCast(NAN), 0);
    EXPECT_EQ(saturatingCast(INFINITY), max64);
    // Inside the range the fraction is cut off, not rounded.
    EXPECT_EQ(saturatingCast(-7.9), -7);
    EXPECT_EQ(saturatingCast<std::int32_t>(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturatingCast<std::uint8_t>(-4), 0);
    EXPECT_EQ(saturatingAdd<std::int64_t>(max64, 1), max64);
    EXPECT_EQ(saturatingAdd<std::int64_t>(min64, -1), min64);
    // The limit follows the sign of the true product.
    EXPECT_EQ(saturatingMul<std::int64_t>(max64, -2), min64);
}

} // namespace
} // namespace taldo::core
