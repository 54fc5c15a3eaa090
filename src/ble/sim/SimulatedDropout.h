#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace taldo::ble {

// A window of seconds of a simulated ride during which a device stays silent.
struct SimulatedDropout
{
    // First silent second, counted from the start of the ride.
    std::int64_t from = 0;
    std::int64_t length = 0;

    // Twenty silent seconds from the second the text gives: a decimal integer
    // of zero or more, with an optional sign, between tabs and spaces. Anything
    // else gives nothing.
    static std::optional<SimulatedDropout> fromEnv(std::optional<std::string_view> text);

    bool silences(std::int64_t second) const { return from <= second && second - from < length; }

    friend bool operator==(const SimulatedDropout &, const SimulatedDropout &) = default;
};

} // namespace taldo::ble
