#pragma once

#include <map>
#include <string>
#include <string_view>

namespace taldo::design {

// The measures the shared components have in common, in device-independent
// pixels or as factors of a component's text size.
class Components {
public:
    Components() = delete;

    // Corner radius of cards and of controls (chips, buttons, banners): the
    // scale's "radius-m" and "radius-s", else 8 and 3. Computed once.
    static double cardRadius();
    static double controlRadius();
    static double radiusOr(const std::map<std::string, double> &scale, std::string_view name, double fallback);

    // Tracking (extra space between letters) as a factor of the text size.
    static constexpr double headingTracking = 0.02;
    static constexpr double labelTracking = 0.14;
    static constexpr double chipTracking = 0.12;
    static constexpr double buttonTracking = 0.14;

    // A figure and its unit: the gap between them and the unit's size, as
    // factors of the figure's size, and how far the row may shrink to fit.
    static constexpr double monoValueSpacing = 0.12;
    static constexpr double unitRatio = 0.4;
    static constexpr double minimumScale = 0.5;

    // The scale a row `natural` wide takes to fit `available`: 1 when it
    // fits (or nothing limits it), else the ratio, but never below
    // minimumScale; what still does not fit is truncated.
    static double fitScale(double natural, double available);

    // A text size under `scale`. Shrunk sizes round down to whole pixels,
    // so that a row scaled to fit does fit at the sizes actually drawn.
    static double scaledSize(double size, double scale);

    static constexpr double cardPadding = 16;

    // Both buttons: a fixed text size, side padding and minimum height; a
    // disabled button is drawn at this opacity.
    static constexpr double buttonTextSize = 13;
    static constexpr double buttonPadding = 20;
    static constexpr double buttonMinHeight = 44;
    static constexpr double disabledOpacity = 0.4;

    static constexpr double bannerPadding = 12;
    static constexpr double bannerSpacing = 12;

    // The widths of drawn outlines (cards, outlined buttons, banners).
    static constexpr double strokeWidth = 1;
};

} // namespace taldo::design
