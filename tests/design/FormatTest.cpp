/*
 * Checks the text that Format makes from measured numbers, using tables of inputs and exact
 * expected strings. An absent, NaN or infinite value gives an em dash in place of a number. Finite
 * values are rounded first and split into units afterwards, and many rows sit right beside a
 * rounding limit to hold that order in place. The last test feeds in values far outside the
 * integer range.
 */
#include "design/Format.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::design {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Written as code points, which the compiler turns into bytes of its execution character set.
// SpecialCharactersAreUtf8 spells out the bytes themselves.
const std::string dash = "\u2014";
const std::string nnbsp = "\u202F";

struct Row {
    std::optional<double> value;
    std::string expected;
};

TEST(Format, Clock)
{
    // Rounding to whole seconds comes before the split, so 59.5 becomes 60 and reads 1:00, not
    // 0:60; 3599.5 carries into the hour the same way. Hours appear from 3600 on and may pass 99,
    // and negative times read 0:00.
    const Row rows[] = {
        {0, "0:00"},           {9.4, "0:09"},         {59.4, "0:59"},          {59.5, "1:00"},
        {61, "1:01"},          {3599.4, "59:59"},     {3599.5, "1:00:00"},     {3661, "1:01:01"},
        {360000, "100:00:00"}, {-5, "0:00"},          {-0.5, "0:00"},          {std::nullopt, dash},
        {nan, dash},           {inf, dash},           {-inf, dash},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Format::clock(row.value), row.expected) << (row.value ? *row.value : -999);
}

TEST(Format, Watts)
{
    // Halves go away from zero, so 249.5 gives 250 and -0.5 gives -1. In floating point -0.4
    // rounds to negative zero, which must lose its sign to read 0 W.
    const Row rows[] = {
        {249.5, "250 W"}, {249.4, "249 W"}, {0, "0 W"},      {-0.4, "0 W"},     {-0.5, "-1 W"},
        {-3.6, "-4 W"},   {1200, "1200 W"}, {std::nullopt, dash}, {nan, dash}, {inf, dash},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Format::watts(row.value), row.expected) << (row.value ? *row.value : -999);
}

TEST(Format, Percentage)
{
    // A negative digit count acts as 0, and trailing zeros are kept, so 100 with one digit reads
    // 100.0.
    const struct {
        std::optional<double> value;
        std::int64_t digits;
        std::string expected;
    } rows[] = {
        {87.456, 1, "87.5" + nnbsp + "%"},
        {87.456, 0, "87" + nnbsp + "%"},
        {87.456, -2, "87" + nnbsp + "%"},
        {87.456, 2, "87.46" + nnbsp + "%"},
        {100, 1, "100.0" + nnbsp + "%"},
        // printf's rounding of the binary value: 0.125 is exact and ties to even.
        {0.125, 2, "0.12" + nnbsp + "%"},
        {2.5, 0, "2" + nnbsp + "%"},
        {-12.34, 1, "-12.3" + nnbsp + "%"},
        {std::nullopt, 1, dash},
        {nan, 1, dash},
        {-inf, 0, dash},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Format::pct(row.value, row.digits), row.expected);
}

TEST(Format, GramsPerHour)
{
    // The value goes to the nearest multiple of the step, halves away from zero: 67.5 / 5 is 13.5,
    // so 14 steps make 70. With a step of zero, below zero or NaN, whole grams are used. The
    // result is then shown without decimals: 2.9 is ten steps of 0.29 and prints as 3.
    const struct {
        std::optional<double> value;
        double step;
        std::string expected;
    } rows[] = {
        {67, 5, "65 g/h"},   {67.5, 5, "70 g/h"},   {67.4, 0, "67 g/h"},    {67.5, 0, "68 g/h"},
        {67.4, -5, "67 g/h"}, {62.4, 5, "60 g/h"},  {90, 10, "90 g/h"},     {-7.5, 5, "-10 g/h"},
        {2.9, 0.29, "3 g/h"}, {67, nan, "67 g/h"},  {std::nullopt, 5, dash}, {nan, 5, dash},
        {inf, 5, dash},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Format::gramsPerHour(row.value, row.step), row.expected)
            << (row.value ? *row.value : -999) << " step " << row.step;
}

TEST(Format, MinutesLabel)
{
    // The rounded seconds pick the form: below 60 they stand alone, a full minute drops them, and
    // the rest is m:ss. So 59.5 gives 1' and 125 gives 2:05. There is no hour form, and 3600 is
    // 60'.
    const struct {
        double seconds;
        std::string expected;
    } rows[] = {
        {45, "45\""},  {0, "0\""},      {59.4, "59\""}, {59.5, "1'"},  {60, "1'"},    {90, "1:30"},
        {120, "2'"},   {125, "2:05"},   {3600, "60'"},  {-3, "0\""},   {nan, dash},   {inf, dash},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Format::minutesLabel(row.seconds), row.expected) << row.seconds;
}

TEST(Format, SpecialCharactersAreUtf8)
{
    EXPECT_EQ(Format::watts(std::nullopt), "\xE2\x80\x94");
    // The last hex escape ends at the percent sign because that is no hex digit; a letter from A
    // to F there would be read as part of it.
    EXPECT_EQ(Format::pct(5, 0), "5\xE2\x80\xAF%");
}

TEST(Format, HugeValuesStayWithinRange)
{
    // Converting a double beyond the 64-bit range to an integer is undefined in C++, so the value
    // has to be limited first; the watts cases show both limits. In the last case 1e300 / 1e-300
    // already overflows to infinity.
    EXPECT_FALSE(Format::clock(1e300).empty());
    EXPECT_EQ(Format::watts(1e300), "9223372036854775807 W");
    EXPECT_EQ(Format::watts(-1e300), "-9223372036854775808 W");
    EXPECT_FALSE(Format::minutesLabel(1e300).empty());
    EXPECT_FALSE(Format::gramsPerHour(1e300, 1e-300).empty());
}

} // namespace
} // namespace taldo::design
