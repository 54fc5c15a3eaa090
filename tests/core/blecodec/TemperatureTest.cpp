/*
 * Checks the temperature decoders from the bottom up: unit conversion, the 32-bit medical float,
 * then the three payload formats built on such values. The format tests compare whole structures,
 * so a field read from the wrong offset shows up even if the temperature is right. Two outcomes
 * are kept apart: nullopt for a payload too short for its flags, and a measurement with an empty
 * temperature when the sensor sent a "no value" code.
 */
#include "core/blecodec/Temperature.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using test::hex;

TEST(Temperature, FahrenheitToCelsius)
{
    EXPECT_EQ(fahrenheitToC(98.6), 37.0);
    // 100 F is 37.777... C, so the result is rounded to two decimals; that rounding is also why
    // exact comparison works here.
    EXPECT_EQ(fahrenheitToC(100), 37.78);
    EXPECT_EQ(fahrenheitToC(-40), -40.0);
    EXPECT_EQ(fahrenheitToC(32), 0.0);
}

TEST(Temperature, IeeeFloat)
{
    struct Case {
        std::uint32_t raw;
        std::optional<double> expected;
    };
    // The top byte is a signed power of ten and the low 24 bits a signed mantissa: 0xFF000173 is
    // 371 * 10^-1 = 37.1, and 0xFFFFFF9C is -100 * 10^-1 = -10. The five mantissas from 0x7FFFFE
    // to 0x800002 are reserved codes and give no number.
    const Case cases[] = {
        {0xFF000173, 37.1},    {0xFE000E42, 36.5},         {0xFFFFFF9C, -10.0},        {0x02000005, 500.0},
        {0x00000000, 0.0},     {0x00FFFFFF, -1.0},         {0x007FFFFE, std::nullopt}, {0x007FFFFF, std::nullopt},
        {0x00800000, std::nullopt}, {0x00800001, std::nullopt}, {0x00800002, std::nullopt}, {0xFD0003DB, 0.987},
        {0x7F000001, 1e127},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(IEEE11073::float32(c.raw), c.expected);
    }
}

TEST(Temperature, HealthThermometer)
{
    struct Case {
        const char *bytes;
        std::optional<ThermometerMeasurement> expected;
    };
    // After the flags comes the float, low byte first: 73 01 00 FF is 0xFF000173, or 37.1. Flag
    // 0x01 marks Fahrenheit, 0x02 adds a 7-byte timestamp and 0x04 a type byte after it. E8 07 is
    // the year 2024. Date parts are formatted without a range check, which is why month 13 and
    // hour 24 come through in the last row.
    const Case cases[] = {
        {"", std::nullopt},
        {"00 73 01 00", std::nullopt},
        {"00 73 01 00 FF", ThermometerMeasurement{37.1, 37.1, "C", std::nullopt, std::nullopt}},
        {"01 DA 03 00 FF", ThermometerMeasurement{37.0, 98.6, "F", std::nullopt, std::nullopt}},
        {"F8 73 01 00 FF 09", ThermometerMeasurement{37.1, 37.1, "C", std::nullopt, std::nullopt}},
        {"00 FF FF 7F 00", ThermometerMeasurement{std::nullopt, std::nullopt, "C", std::nullopt, std::nullopt}},
        {"01 FF FF 7F 00", ThermometerMeasurement{std::nullopt, std::nullopt, "F", std::nullopt, std::nullopt}},
        {"02 73 01 00 FF E8 07 05 03 07 08", std::nullopt},
        {"02 73 01 00 FF E8 07 05 03 07 08 09",
         ThermometerMeasurement{37.1, 37.1, "C", "2024-05-03T07:08:09", std::nullopt}},
        {"04 73 01 00 FF", std::nullopt},
        {"04 73 01 00 FF 02", ThermometerMeasurement{37.1, 37.1, "C", std::nullopt, 2}},
        {"06 73 01 00 FF E8 07 05 03 07 08 09 03",
         ThermometerMeasurement{37.1, 37.1, "C", "2024-05-03T07:08:09", 3}},
        {"02 73 01 00 FF 05 00 0D 63 18 3C 7B",
         ThermometerMeasurement{37.1, 37.1, "C", "5-13-99T24:60:123", std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ThermometerMeasurement::parse(hex(c.bytes)), c.expected);
    }
}

TEST(Temperature, EnvironmentalSensing)
{
    // The bytes are a signed count of hundredths: 0x090A is 2314, or 23.14.
    EXPECT_EQ(EnvironmentalTemperature::parse(hex("0A 09")), EnvironmentalTemperature{23.14});
    // 0x8000 is the code for an unknown value, so the result is present but holds no temperature.
    EXPECT_EQ(EnvironmentalTemperature::parse(hex("00 80")), EnvironmentalTemperature{});
    EXPECT_EQ(EnvironmentalTemperature::parse(hex("0A")), std::nullopt);
    EXPECT_EQ(EnvironmentalTemperature::parse(hex("9C FF 01")), EnvironmentalTemperature{-1.0});
}

TEST(Temperature, CoreSensor)
{
    using Hr = std::optional<std::optional<std::int64_t>>;
    const auto nothing = std::nullopt;
    struct Case {
        const char *bytes;
        std::optional<CoreMeasurement> expected;
    };
    // Temperatures are hundredths: 6C 0E is 3692, or 36.92, and FF 7F means no value. Flag 0x08
    // marks Fahrenheit, so 84 26, or 98.60, becomes 37.0. Optional fields follow in the order skin
    // 0x01, reserved 0x02, quality 0x04, heart rate 0x10 and heat strain 0x20. Quality 23 splits
    // into 3, good, and 2, receiving. A heart rate byte of 0 gives a present field with no rate,
    // unlike an absent field. Heat strain is in tenths: 17 is 23, or 2.3.
    const Case cases[] = {
        {"00 6C", std::nullopt},
        {"00 6C 0E", CoreMeasurement{36.92, nothing, "C", nothing, nothing, nothing, nothing, nothing}},
        {"00 FF 7F", CoreMeasurement{nothing, nothing, "C", nothing, nothing, nothing, nothing, nothing}},
        {"08 84 26", CoreMeasurement{37.0, nothing, "F", nothing, nothing, nothing, nothing, nothing}},
        {"04 6C 0E 23", CoreMeasurement{36.92, nothing, "C", nothing, "good", "receiving", nothing, nothing}},
        {"04 6C 0E 05", CoreMeasurement{36.92, nothing, "C", nothing, "invalid", "unsupported", nothing, nothing}},
        {"04 6C 0E 37", CoreMeasurement{36.92, nothing, "C", nothing, "n/a", "n/a", nothing, nothing}},
        {"04 6C 0E 1E", CoreMeasurement{36.92, nothing, "C", nothing, "invalid", "not_receiving", nothing, nothing}},
        {"04 6C 0E", std::nullopt},
        {"10 6C 0E 00", CoreMeasurement{36.92, nothing, "C", nothing, nothing, nothing, Hr(std::in_place), nothing}},
        {"10 6C 0E 8C", CoreMeasurement{36.92, nothing, "C", nothing, nothing, nothing, Hr(140), nothing}},
        {"01 6C 0E 01", std::nullopt},
        {"01 6C 0E FF 7F", CoreMeasurement{36.92, nothing, "C", nothing, nothing, nothing, nothing, nothing}},
        {"02 6C 0E FE FF", CoreMeasurement{36.92, nothing, "C", -2, nothing, nothing, nothing, nothing}},
        {"02 6C 0E FE", std::nullopt},
        {"20 6C 0E", std::nullopt},
        // Skin, quality and heat strain, with no gap for the absent reserved field.
        {"25 6C 0E 10 0D 23 17", CoreMeasurement{36.92, 33.44, "C", nothing, "good", "receiving", nothing, 2.3}},
        {"37 6C 0E 10 0D 01 00 23 48 17 AA",
         CoreMeasurement{36.92, 33.44, "C", 1, "good", "receiving", Hr(72), 2.3}},
        {"37 6C 0E 10 0D 01 00 23 48", std::nullopt},
        {"09 84 26 84 26", CoreMeasurement{37.0, 37.0, "F", nothing, nothing, nothing, nothing, nothing}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CoreMeasurement::parse(hex(c.bytes)), c.expected);
    }
}

} // namespace
} // namespace taldo::core::blecodec
