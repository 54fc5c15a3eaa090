#pragma once

// The CSC Measurement characteristic of a speed-and-cadence sensor.

#include <cstdint>
#include <optional>
#include <span>

namespace taldo::core::blecodec {

// The wheel pair and the crank pair are each present or absent together.
struct CSCMeasurement {
    std::optional<std::uint32_t> wheelRevolutions;
    std::optional<std::uint16_t> wheelEventTime1024;
    std::optional<std::uint16_t> crankRevolutions;
    std::optional<std::uint16_t> crankEventTime1024;
    friend bool operator==(const CSCMeasurement &, const CSCMeasurement &) = default;
};

struct CSC {
    CSC() = delete;
    // Nothing for an empty payload or a declared block that does not fit.
    static std::optional<CSCMeasurement> parse(std::span<const std::uint8_t> bytes);
};

} // namespace taldo::core::blecodec
