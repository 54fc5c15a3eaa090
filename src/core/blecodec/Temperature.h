#pragma once

// Temperature payloads: the Health Thermometer measurement, the Environmental
// Sensing temperature and the CORE sensor's body-temperature packet. Every
// value comes out in degrees Celsius.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace taldo::core::blecodec {

// Degrees Fahrenheit to Celsius, rounded to hundredths.
double fahrenheitToC(double fahrenheit);

// The 32-bit FLOAT of the health-device standard (8-bit exponent, 24-bit mantissa).
struct IEEE11073 {
    IEEE11073() = delete;
    // m · 10^e without binary noise; nothing for NaN, NRes, the infinities and the reserved value.
    static std::optional<double> float32(std::uint32_t raw);
};

struct ThermometerMeasurement {
    std::optional<double> temp_c;
    std::optional<double> value; // in the unit the sensor sent; none for special FLOAT values
    std::string unit;            // "C" or "F"
    std::optional<std::string> timestamp;
    std::optional<std::int64_t> type;

    static std::optional<ThermometerMeasurement> parse(std::span<const std::uint8_t> bytes);
    friend bool operator==(const ThermometerMeasurement &, const ThermometerMeasurement &) = default;
};

struct EnvironmentalTemperature {
    std::optional<double> temp_c; // none when the sensor reports it unknown

    static std::optional<EnvironmentalTemperature> parse(std::span<const std::uint8_t> bytes);
    friend bool operator==(const EnvironmentalTemperature &, const EnvironmentalTemperature &) = default;
};

struct CoreMeasurement {
    std::optional<double> core_c;
    std::optional<double> skin_c;
    std::string unit; // the unit the sensor sent; the fields are always °C
    std::optional<std::int64_t> reserved;
    std::optional<std::string> quality;
    std::optional<std::string> hr_state;
    // Outer: the heart-rate byte is in the packet; inner: it holds a value (0 means none).
    std::optional<std::optional<std::int64_t>> hr_bpm;
    std::optional<double> hsi;

    static std::optional<CoreMeasurement> parse(std::span<const std::uint8_t> bytes);
    friend bool operator==(const CoreMeasurement &, const CoreMeasurement &) = default;
};

} // namespace taldo::core::blecodec
