#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taldo::app {

// A sensor's battery: a battery glyph by level, the level with its unit,
// tinted by how low it is.
struct BatteryBadge {
    BatteryBadge() = delete;

    // "battery.0percent" below 13 … "battery.100percent" from 88.
    static std::string_view glyph(std::int64_t percent);
    // The share of the glyph's body drawn full: 0, 25, 50, 75 or 100.
    static int glyphLevel(std::int64_t percent);
    // "villarrica" up to 9, "atacama" from 10 to 19, "ink-100" from 20.
    static std::string_view colorToken(std::int64_t percent);
    // The level, a narrow no-break space and "%".
    static std::string text(std::int64_t percent);
    // "Batería 57 por ciento".
    static std::string accessibleLabel(std::int64_t percent);
};

} // namespace taldo::app
