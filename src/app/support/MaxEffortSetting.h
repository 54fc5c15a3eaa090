#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <tuple>
#include <utility>

namespace taldo::app {

// How a max-effort step drives the trainer.
enum class MaxEffortMode { resistance, sim };

constexpr auto enumNames(MaxEffortMode)
{
    return std::array{
        std::pair{MaxEffortMode::resistance, std::string_view("resistance")},
        std::pair{MaxEffortMode::sim, std::string_view("sim")},
    };
}

// How the max-effort steps of a workout are ridden: by resistance or by
// simulated grade, at `value` percent. Stored as {"mode": …, "value": …};
// both keys are required, and no range is enforced on the value.
struct MaxEffortSetting {
    using Mode = MaxEffortMode;

    Mode mode = Mode::resistance;
    double value = 40;

    template <class Self = MaxEffortSetting>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("mode", &Self::mode), field("value", &Self::value)};
    }
    friend bool operator==(const MaxEffortSetting &, const MaxEffortSetting &) = default;
};

inline constexpr std::array<MaxEffortSetting::Mode, 2> allMaxEffortModes{MaxEffortSetting::Mode::resistance,
                                                                         MaxEffortSetting::Mode::sim};

constexpr std::string_view label(MaxEffortSetting::Mode mode)
{
    return mode == MaxEffortSetting::Mode::resistance ? "Resistencia (%)" : "Pendiente simulada (%)";
}

} // namespace taldo::app

TALDO_COMPILED_RECORD(taldo::app::MaxEffortSetting);
