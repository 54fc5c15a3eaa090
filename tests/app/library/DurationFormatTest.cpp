/*
 * Pins down both directions between a number of seconds and its short text. Formatting rounds to
 * whole seconds and clamps negatives and NaN to zero. Reading has two layers: `seconds` returns
 * whatever number the text yields, or none when it cannot be read, while `Strategy::parse` throws
 * `FormatError` for unreadable text and also for zero, negative, non-finite or too large values.
 * The last test ties the two directions together.
 */
#include "app/screens/library/DurationFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace taldo::app {
namespace {

TEST(DurationFormat, Formats)
{
    // Rounding comes before the split into units, so 59.5 carries over to 1' rather than showing
    // 60". Minutes are padded to two digits only after hours, seconds never are, and trailing zero
    // parts are dropped: 3605 gives 1h00'5", 3660 gives 1h01'.
    const struct {
        double seconds;
        const char *text;
    } rows[] = {
        {0, "0\""},      {45, "45\""},         {60, "1'"},        {65, "1'5\""},      {90, "1'30\""},
        {600, "10'"},    {3600, "1h"},         {3605, "1h00'5\""}, {3660, "1h01'"},    {5400, "1h30'"},
        {7322, "2h02'2\""}, {-5, "0\""},       {59.5, "1'"},      {59.4, "59\""},     {0.4, "0\""},
        {std::nan(""), "0\""}, {36000, "10h"}, {-0.0, "0\""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DurationFormat::format(row.seconds), row.text) << row.seconds;
    // Far values saturate instead of overflowing.
    EXPECT_EQ(DurationFormat::format(std::numeric_limits<double>::infinity()), "2562047788015215h30'7\"");
}

TEST(DurationFormat, ParsesWhatTheAthleteTypes)
{
    // A bare number counts minutes, so "90" is 90 × 60 = 5400. With colons the last part is
    // seconds and may pass 59: "1:75" is 60 + 75 = 135.
    const struct {
        const char *text;
        std::optional<double> seconds; // none: the strategy refuses
    } rows[] = {
        {"90", 5400},
        {"1.5", 90},
        {"  4 \t", 240},
        {"1:30", 90},
        {"0:45", 45},
        {"1:00:00", 3600},
        {"1:75", 135},
        {"1:", std::nullopt},
        {":30", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1h30min", 5400},
        {"1 H 30 MIN", 5400},
        {"1h 30'", 5400},
        {"5'30\"", 330},
        {"5\u201930\u201D", 330},
        {"5'30\u2033", 330},
        {"5\u203230\"", std::nullopt}, // the prime is not a minute mark
        {"90s", 90},
        {"2 min", 120},
        {"1.5h", 5400},
        {"+2", 120},
        {"1e1", 600},
        {"5m", std::nullopt},
        {"1h30", std::nullopt},
        {"1,5", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"\u0665'", std::nullopt}, // a digit of another script is numeric but does not read
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1:inf", std::nullopt},
        {"1e400", std::nullopt},
        {"2e17", std::nullopt}, // minutes beyond 2^63 s
        {"153722867280912920s", 153722867280912920.0},
        {"1\n", std::nullopt}, // line breaks are not trimmed
    };
    for (const auto &row : rows) {
        if (row.seconds) {
            EXPECT_EQ(DurationFormat::Strategy::parse(row.text), *row.seconds) << row.text;
        } else {
            EXPECT_THROW(DurationFormat::Strategy::parse(row.text), DurationFormat::FormatError) << row.text;
        }
    }
}

TEST(DurationFormat, SecondsKeepWhatTheStrategyRefuses)
{
    EXPECT_EQ(DurationFormat::seconds("0"), 0.0);
    EXPECT_EQ(DurationFormat::seconds("-5"), -300.0);
    // Each part keeps its own sign: 0 × 60 − 30.
    EXPECT_EQ(DurationFormat::seconds("0:-30"), -30.0);
    EXPECT_EQ(DurationFormat::seconds("1.25s"), 1.25);
    EXPECT_EQ(DurationFormat::seconds("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DurationFormat::seconds("1e400"), std::numeric_limits<double>::infinity());
    // NaN never equals itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(*DurationFormat::seconds("NaN")));
    EXPECT_EQ(DurationFormat::seconds("5m"), std::nullopt);
    EXPECT_EQ(DurationFormat::seconds(""), std::nullopt);
}

TEST(DurationFormat, WhatItWritesReadsBack)
{
    // Whole seconds only, since formatting rounds fractions away.
    for (const double seconds : {1.0, 45.0, 60.0, 65.0, 3600.0, 3605.0, 3660.0, 7322.0, 86399.0})
        EXPECT_EQ(DurationFormat::Strategy::parse(DurationFormat::format(seconds)), seconds) << seconds;
}

} // namespace
} // namespace taldo::app
