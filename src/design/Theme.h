#pragma once

#include "design/ColorScheme.h"

#include <QColor>

#include <array>
#include <string_view>
#include <utility>

namespace taldo::design {

// The athlete's choice of colour scheme. Raw values through
// taldo::core::toString / parseEnum<Theme>.
enum class Theme { system, obsidiana, sal };

constexpr auto enumNames(Theme)
{
    return std::array{
        std::pair{Theme::system, std::string_view("system")},
        std::pair{Theme::obsidiana, std::string_view("obsidiana")},
        std::pair{Theme::sal, std::string_view("sal")},
    };
}

// Every theme, in the order the settings screen offers them.
inline constexpr std::array<Theme, 3> allThemes{Theme::system, Theme::obsidiana, Theme::sal};

// The scheme `theme` draws with while the desktop uses `system`.
constexpr ColorScheme resolvedScheme(Theme theme, ColorScheme system)
{
    switch (theme) {
    case Theme::obsidiana:
        return ColorScheme::dark;
    case Theme::sal:
        return ColorScheme::light;
    case Theme::system:
        break;
    }
    return system;
}

// The scheme a desktop whose windows are painted `window` is using: dark
// when the window colour is darker than middle grey.
ColorScheme schemeOfWindowColor(const QColor &window);

// The desktop's scheme, read from the application palette; light when no
// application object exists yet. Qt 6.4 offers no colour-scheme query of its
// own, so the palette is the most faithful signal the platform theme gives.
ColorScheme systemColorScheme();

} // namespace taldo::design
