#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::app {

// The destinations of the main window. Raw values through
// taldo::core::toString / parseEnum<Route>; the sidebar lists allRoutes in
// this order.
enum class Route { home, plan, library, devices, workout, results, sync, settings };

constexpr auto enumNames(Route)
{
    return std::array{
        std::pair{Route::home, std::string_view("home")},
        std::pair{Route::plan, std::string_view("plan")},
        std::pair{Route::library, std::string_view("library")},
        std::pair{Route::devices, std::string_view("devices")},
        std::pair{Route::workout, std::string_view("workout")},
        std::pair{Route::results, std::string_view("results")},
        std::pair{Route::sync, std::string_view("sync")},
        std::pair{Route::settings, std::string_view("settings")},
    };
}

inline constexpr std::array<Route, 8> allRoutes{Route::home,    Route::plan,    Route::library, Route::devices,
                                                Route::workout, Route::results, Route::sync,    Route::settings};

// The route a launch opens on: the one the stored text names exactly (case
// included), else home.
Route startRoute(std::optional<std::string_view> stored);

} // namespace taldo::app
