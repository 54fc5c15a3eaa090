#pragma once

#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::ble {

// How a simulated trainer that declares no cadence lets cadence be found.
enum class SimulatedNoCadence { cps, hidden, gear, none };

constexpr auto enumNames(SimulatedNoCadence)
{
    using C = SimulatedNoCadence;
    return std::array{
        std::pair{C::cps, std::string_view("cps")}, std::pair{C::hidden, std::string_view("hidden")},
        std::pair{C::gear, std::string_view("gear")}, std::pair{C::none, std::string_view("none")}};
}

// The case whose text the trimmed text is, exactly (case-sensitive).
std::optional<SimulatedNoCadence> simulatedNoCadenceFromEnv(std::optional<std::string_view> text);

// The hidden-cadence scenario coasts from second 30 to 35; no other case ever coasts.
constexpr bool coasts(SimulatedNoCadence scenario, std::int64_t second)
{
    return scenario == SimulatedNoCadence::hidden && second >= 30 && second <= 35;
}

} // namespace taldo::ble
