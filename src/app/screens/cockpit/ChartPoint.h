#pragma once

#include <cstdint>
#include <optional>

namespace taldo::app {

// One second of the rolling chart: the ride second, the measured power, the
// target (the set-point, else the player's target) and the heart rate.
struct ChartPoint {
    std::int64_t t = 0;
    std::optional<std::int64_t> power{};
    std::optional<std::int64_t> target{};
    std::optional<std::int64_t> hr{};

    friend bool operator==(const ChartPoint &, const ChartPoint &) = default;
};

} // namespace taldo::app
