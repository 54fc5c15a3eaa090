#pragma once

// The Cycling Power Measurement characteristic.

#include <cstdint>
#include <optional>
#include <span>

namespace taldo::core::blecodec {

struct PowerMeasurement {
    std::int64_t power_w = 0;
    // Cumulative crank revolutions and the time of the last crank event
    // (1/1024 s, rolling over at 65536); both absent without crank data.
    std::optional<std::uint16_t> crankRevolutions;
    std::optional<std::uint16_t> crankEventTime1024;
    friend bool operator==(const PowerMeasurement &, const PowerMeasurement &) = default;
};

struct CyclingPower {
    CyclingPower() = delete;
    // Nothing when the payload is shorter than 4 bytes or than its flags declare.
    static std::optional<PowerMeasurement> parseMeasurement(std::span<const std::uint8_t> bytes);
};

} // namespace taldo::core::blecodec
