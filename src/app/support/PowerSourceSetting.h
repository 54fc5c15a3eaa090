/*
 * Pairs each power source with the raw text it is stored as and with the Spanish label shown for
 * it, all usable at compile time.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace taldo::app {

// Which device supplies a ride's power. Stored as its raw text.
enum class PowerSourceSetting { meter, trainer };

constexpr auto enumNames(PowerSourceSetting)
{
    return std::array{
        std::pair{PowerSourceSetting::meter, std::string_view("meter")},
        std::pair{PowerSourceSetting::trainer, std::string_view("trainer")},
    };
}

inline constexpr std::array<PowerSourceSetting, 2> allPowerSources{PowerSourceSetting::meter,
                                                                   PowerSourceSetting::trainer};

// Everything but meter gets the trainer's text, so a new source needs its own branch here.
constexpr std::string_view label(PowerSourceSetting value)
{
    return value == PowerSourceSetting::meter ? "Potenciómetro" : "Revavez";
}

} // namespace taldo::app
