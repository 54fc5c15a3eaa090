#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace taldo::app {

// What the trainer is given while a ride is paused. The 50 W belong to the
// case: its raw text is fixed, never parsed. Stored as its raw text.
enum class PausePolicySetting { safePower, stop, none };

constexpr auto enumNames(PausePolicySetting)
{
    return std::array{
        std::pair{PausePolicySetting::safePower, std::string_view("safePower:50")},
        std::pair{PausePolicySetting::stop, std::string_view("stop")},
        std::pair{PausePolicySetting::none, std::string_view("none")},
    };
}

inline constexpr std::array<PausePolicySetting, 3> allPausePolicies{PausePolicySetting::safePower,
                                                                    PausePolicySetting::stop, PausePolicySetting::none};

constexpr std::string_view label(PausePolicySetting value)
{
    switch (value) {
    case PausePolicySetting::safePower:
        return "Potencia segura (50 W)";
    case PausePolicySetting::stop:
        return "Detener el revavez";
    case PausePolicySetting::none:
        break;
    }
    return "Sin cambio";
}

} // namespace taldo::app
