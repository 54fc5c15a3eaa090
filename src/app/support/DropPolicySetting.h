#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace taldo::app {

// What a ride does when the trainer drops out. Stored as its raw text.
enum class DropPolicySetting { keepTimeline, autopause };

constexpr auto enumNames(DropPolicySetting)
{
    return std::array{
        std::pair{DropPolicySetting::keepTimeline, std::string_view("keepTimeline")},
        std::pair{DropPolicySetting::autopause, std::string_view("autopause")},
    };
}

inline constexpr std::array<DropPolicySetting, 2> allDropPolicies{DropPolicySetting::keepTimeline,
                                                                  DropPolicySetting::autopause};

constexpr std::string_view label(DropPolicySetting value)
{
    return value == DropPolicySetting::keepTimeline ? "Mantener el tiempo" : "Pausar automáticamente";
}

} // namespace taldo::app
