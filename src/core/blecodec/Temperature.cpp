/*
 * Decodes three kinds of temperature packet into Celsius. Each parser checks the length before
 * every read and gives nothing for a packet shorter than its flags declare, while a marker for "no
 * value" leaves just that field absent in a packet that is still returned. Optional fields have no
 * tags of their own: their place follows from the flags before them, so they must be read in the
 * order shown, with the offset moved past each one.
 */
#include "core/blecodec/Temperature.h"

#include <array>
#include <cmath>
#include <string_view>

namespace taldo::core::blecodec {
namespace {

// The caller must have checked that two bytes are there.
std::int16_t s16At(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}

// "%02d" of a byte.
void appendTwoDigits(std::string &out, int v)
{
    if (v < 10)
        out.push_back('0');
    out += std::to_string(v);
}

// A CORE temperature: 0x7FFF is the no-value marker.
std::optional<double> coreTemperature(std::int16_t raw, bool fahrenheit)
{
    if (raw == 0x7FFF)
        return std::nullopt;
    const double v = raw / 100.0;
    return fahrenheit ? fahrenheitToC(v) : v;
}

std::string_view qualityName(std::uint8_t bits)
{
    static constexpr std::array<std::string_view, 8> names{"invalid", "poor",    "fair",    "good",
                                                           "excellent", "invalid", "invalid", "n/a"};
    // The mask keeps the index inside the eight names, whatever the other bits hold.
    return names[bits & 0x07];
}

std::string_view heartRateStateName(std::uint8_t bits)
{
    static constexpr std::array<std::string_view, 4> names{"unsupported", "not_receiving", "receiving", "n/a"};
    return names[bits & 0x03];
}

} // namespace

double fahrenheitToC(double fahrenheit) { return std::floor(((fahrenheit - 32) * 500 / 9) + 0.5) / 100; }

std::optional<double> IEEE11073::float32(std::uint32_t raw)
{
    const std::uint32_t m24 = raw & 0xFFFFFFu;
    // Special values are told by the mantissa alone, so the exponent does not matter.
    if (m24 == 0x7FFFFE || m24 == 0x7FFFFF || m24 == 0x800000 || m24 == 0x800001 || m24 == 0x800002)
        return std::nullopt;
    const std::int32_t mantissa = m24 >= 0x800000 ? static_cast<std::int32_t>(m24) - (1 << 24)
                                                  : static_cast<std::int32_t>(m24);
    // The signed cast makes a top byte of FF an exponent of -1.
    const int exponent = static_cast<std::int8_t>(static_cast<std::uint8_t>(raw >> 24));
    const int decimals = exponent <= 0 ? -exponent : 0;
    const double scale = std::pow(10.0, decimals);
    // Scaling back by the decimals brings x close to a whole number, so rounding removes the error
    // of pow(). 0xFF00016D has mantissa 365 and exponent -1: x is about 365, and 365 / 10 gives
    // 36.5.
    const double x = std::pow(10.0, exponent) * mantissa * scale;
    // Halves away from zero, without the double-rounding error of x + 0.5.
    const double rounded = std::trunc(x + std::copysign(0.49999999999999994, x));
    return rounded / scale;
}

std::optional<ThermometerMeasurement> ThermometerMeasurement::parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 5)
        return std::nullopt;
    const std::uint8_t flags = bytes[0];
    const bool fahrenheit = flags & 0x01;
    ThermometerMeasurement m;
    // The last byte is widened to unsigned first, because as an int its top bit would be shifted
    // into the sign.
    const std::uint32_t raw = bytes[1] | (bytes[2] << 8) | (bytes[3] << 16) | (std::uint32_t{bytes[4]} << 24);
    m.value = IEEE11073::float32(raw);
    m.unit.push_back(fahrenheit ? 'F' : 'C');
    m.temp_c = (fahrenheit && m.value) ? std::optional(fahrenheitToC(*m.value)) : m.value;
    std::size_t at = 5;
    if (flags & 0x02) {
        if (bytes.size() < at + 7)
            return std::nullopt;
        std::string text = std::to_string(bytes[at] | (bytes[at + 1] << 8));
        const char separators[] = {'-', '-', 'T', ':', ':'};
        // Little-endian year, then five single bytes: E8 07 03 05 07 08 09 becomes
        // "2024-03-05T07:08:09". The numbers are not checked against calendar ranges.
        for (std::size_t i = 0; i < 5; ++i) {
            text.push_back(separators[i]);
            appendTwoDigits(text, bytes[at + 2 + i]);
        }
        m.timestamp = std::move(text);
        at += 7;
    }
    if (flags & 0x04) {
        if (bytes.size() < at + 1)
            return std::nullopt;
        m.type = bytes[at];
    }
    return m;
}

std::optional<EnvironmentalTemperature> EnvironmentalTemperature::parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const std::int16_t raw = s16At(bytes, 0);
    // Gives a result without a temperature, which callers can tell from the nullopt of a short
    // packet.
    if (raw == INT16_MIN)
        return EnvironmentalTemperature{};
    return EnvironmentalTemperature{raw / 100.0};
}

std::optional<CoreMeasurement> CoreMeasurement::parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3)
        return std::nullopt;
    const std::uint8_t flags = bytes[0];
    const bool fahrenheit = flags & 0x08;
    CoreMeasurement m;
    m.unit.push_back(fahrenheit ? 'F' : 'C');
    m.core_c = coreTemperature(s16At(bytes, 1), fahrenheit);
    std::size_t at = 3;
    // Captures `at` by reference, so each call measures from the current field.
    auto has = [&](std::size_t n) { return bytes.size() >= at + n; };
    if (flags & 0x01) {
        if (!has(2))
            return std::nullopt;
        m.skin_c = coreTemperature(s16At(bytes, at), fahrenheit);
        at += 2;
    }
    if (flags & 0x02) {
        if (!has(2))
            return std::nullopt;
        m.reserved = s16At(bytes, at);
        at += 2;
    }
    if (flags & 0x04) {
        if (!has(1))
            return std::nullopt;
        // One byte holds both: 0x24 has low bits 4, "excellent", and upper half 2, "receiving".
        m.quality = std::string(qualityName(bytes[at]));
        m.hr_state = std::string(heartRateStateName(static_cast<std::uint8_t>(bytes[at] >> 4)));
        at += 1;
    }
    if (flags & 0x10) {
        if (!has(1))
            return std::nullopt;
        // The typed empty optional sets the outer level and leaves the inner one empty; assigning
        // std::nullopt would read as a packet without the byte.
        m.hr_bpm = bytes[at] == 0 ? std::optional<std::int64_t>() : std::optional<std::int64_t>(bytes[at]);
        at += 1;
    }
    if (flags & 0x20) {
        if (!has(1))
            return std::nullopt;
        // Sent in tenths: 25 gives 2.5. As the last field read, it leaves the offset alone; a
        // field added after it would have to advance `at` first.
        m.hsi = bytes[at] / 10.0;
    }
    return m;
}

} // namespace taldo::core::blecodec
