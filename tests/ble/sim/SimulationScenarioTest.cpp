/*
 * Checks how optional text is turned into a simulated sensor fault, and in which seconds that
 * fault holds. Both parsers take an optional string and answer nullopt when it is absent or
 * unusable, so the tables pair raw text with the expected parse result. The parsed values are then
 * asked about single seconds through silences and coasts.
 */
#include "ble/sim/SimulatedDropout.h"
#include "ble/sim/SimulatedNoCadence.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace taldo::ble {
namespace {

TEST(SimulationScenario, DropoutTexts)
{
    struct Row
    {
        std::optional<std::string> text;
        std::optional<std::int64_t> from;
    };
    // The no-break space row splits its literal because a hex escape swallows the hex digits that
    // follow it: written in one piece, \xA0 and 12 would merge into a single escape.
    const Row rows[] = {
        {"  45 ", 45},
        {"+7", 7},
        {"-0", 0},
        {"\xC2\xA0"
         "12\t",
         12}, // no-break space and tab are trimmed
        {"9223372036854775807", INT64_MAX},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-3", std::nullopt},
        {"4.5", std::nullopt},
        {"45s", std::nullopt},
        {"45\n", std::nullopt}, // a line break is not trimmed
        {"+-4", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"\xEF\xBC\x94\xEF\xBC\x95", std::nullopt}, // full-width digits are not ASCII
    };
    for (const auto &row : rows) {
        const auto dropout = SimulatedDropout::fromEnv(row.text);
        const auto shown = row.text.value_or("(none)");
        if (!row.from) {
            EXPECT_EQ(dropout, std::nullopt) << shown;
            continue;
        }
        // The text sets just the start second; the length is 20 for each accepted row.
        EXPECT_EQ(dropout, (SimulatedDropout{*row.from, 20})) << shown;
    }
}

TEST(SimulationScenario, DropoutSilencesTwentySeconds)
{
    const auto dropout = SimulatedDropout::fromEnv("45");
    ASSERT_TRUE(dropout);
    // The window is half-open: from 45 with length 20 it covers 45 to 64, and 65 is out.
    EXPECT_FALSE(dropout->silences(44));
    EXPECT_TRUE(dropout->silences(45));
    EXPECT_TRUE(dropout->silences(64));
    EXPECT_FALSE(dropout->silences(65));
    // Start plus length would exceed INT64_MAX here, and INT64_MIN minus the start would overflow
    // as well, so the window test must hold up without either plain sum or difference.
    const SimulatedDropout late{INT64_MAX - 5, 20};
    EXPECT_TRUE(late.silences(INT64_MAX));
    EXPECT_FALSE(late.silences(INT64_MIN));
}

TEST(SimulationScenario, NoCadenceTexts)
{
    struct Row
    {
        std::optional<std::string> text;
        std::optional<SimulatedNoCadence> scenario;
    };
    const Row rows[] = {
        {"cps", SimulatedNoCadence::cps},
        {" hidden", SimulatedNoCadence::hidden},
        {"gear\t", SimulatedNoCadence::gear},
        {"none", SimulatedNoCadence::none},
        {"Hidden", std::nullopt},
        {"gears", std::nullopt},
        {"hidden\n", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(simulatedNoCadenceFromEnv(row.text), row.scenario) << row.text.value_or("(none)");
    EXPECT_EQ(core::toString(SimulatedNoCadence::hidden), "hidden");
}

TEST(SimulationScenario, OnlyHiddenCadenceCoastsFromSecond30To35)
{
    // The loop begins five seconds before the window and ends five after it, so both inclusive
    // edges, 30 and 35, are crossed.
    for (std::int64_t second = 25; second <= 40; ++second) {
        EXPECT_EQ(coasts(SimulatedNoCadence::hidden, second), second >= 30 && second <= 35) << second;
        for (const auto other : {SimulatedNoCadence::cps, SimulatedNoCadence::gear, SimulatedNoCadence::none})
            EXPECT_FALSE(coasts(other, second));
    }
}

} // namespace
} // namespace taldo::ble
