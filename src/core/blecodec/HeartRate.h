#pragma once

// The Heart Rate Measurement characteristic.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace taldo::core::blecodec {

struct HeartRateMeasurement {
    std::int64_t bpm = 0;
    // In packet order; empty when the packet carries none.
    std::vector<double> rrIntervals_ms;
    friend bool operator==(const HeartRateMeasurement &, const HeartRateMeasurement &) = default;
};

struct HeartRate {
    HeartRate() = delete;
    static std::optional<HeartRateMeasurement> parse(std::span<const std::uint8_t> bytes);
};

} // namespace taldo::core::blecodec
