#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::session {

// The quantities a source is chosen for. Every loop over metrics visits them
// in this order.
enum class Metric { power, cadence, hr, speed };

constexpr auto enumNames(Metric)
{
    return std::array{std::pair{Metric::power, std::string_view("power")},
                      std::pair{Metric::cadence, std::string_view("cadence")},
                      std::pair{Metric::hr, std::string_view("hr")},
                      std::pair{Metric::speed, std::string_view("speed")}};
}

constexpr std::array<Metric, 4> allMetrics() { return {Metric::power, Metric::cadence, Metric::hr, Metric::speed}; }

} // namespace taldo::session
