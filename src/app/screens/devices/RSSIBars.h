#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::app {

// The four-bar signal gauge: how many bars a signal strength lights, its
// tooltip and its spoken label.
struct RSSIBars {
    RSSIBars() = delete;

    static constexpr int barCount = 4;
    static constexpr double barWidth = 4;
    static constexpr double spacing = 2;
    static constexpr double height = 18;

    // 4 from -60 dBm up to -1, 3 to -70, 2 to -80, 1 to -90; none below,
    // at 0 and above, or without a reading.
    static int litBars(std::optional<std::int64_t> rssi);
    // 6, 10, 14, 18 points.
    static double barHeight(int index) { return 6 + 4 * index; }
    // "-72 dBm", or "Sin señal".
    static std::string tooltip(std::optional<std::int64_t> rssi);
    // "Señal: 2 de 4".
    static std::string accessibleLabel(std::optional<std::int64_t> rssi);
};

} // namespace taldo::app
