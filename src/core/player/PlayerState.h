#pragma once

#include "core/fit/FitLap.h"
#include "core/fit/FitSample.h"
#include "core/fit/Pause.h"
#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace taldo::core {

// Phase of a played ride.
enum class PlayerStatus { ready, running, paused, autopaused, done };
constexpr auto enumNames(PlayerStatus)
{
    using P = std::pair<PlayerStatus, std::string_view>;
    return std::array{P{PlayerStatus::ready, "ready"}, P{PlayerStatus::running, "running"},
                      P{PlayerStatus::paused, "paused"}, P{PlayerStatus::autopaused, "autopaused"},
                      P{PlayerStatus::done, "done"}};
}

// The public part of the session player: where the ride stands, the
// athlete's adjustments, this second's target and set point, and the lap
// counters. Counts are whole seconds; the player advances one per tick.
struct PlayerState {
    PlayerStatus status = PlayerStatus::ready;
    // Equal to the number of steps once the ride has run past the last one.
    std::int64_t step = 0;
    std::int64_t stepElapsed = 0;
    std::optional<std::int64_t> stepLength;
    // Equals the number of samples recorded.
    std::int64_t elapsed = 0;
    double intensityPct = 100;
    double offsetW = 0;
    std::optional<std::int64_t> target;
    std::optional<std::int64_t> setpoint;
    bool spiral = false;
    double stepPowerSum = 0;
    std::int64_t stepPowerN = 0;
    // 1-based; 0 only in a stored state written before laps were counted.
    std::int64_t lap = 1;
    std::int64_t lapElapsed = 0;

    template <class Self = PlayerState>
    static auto fields()
    {
        using S = Self;
        return std::tuple{json::field("status", &S::status),
                          json::field("step", &S::step),
                          json::field("stepElapsed", &S::stepElapsed),
                          json::field("stepLength", &S::stepLength),
                          json::field("elapsed", &S::elapsed),
                          json::field("intensityPct", &S::intensityPct),
                          json::field("offsetW", &S::offsetW),
                          json::field("target", &S::target),
                          json::field("setpoint", &S::setpoint),
                          json::field("spiral", &S::spiral),
                          json::field("stepPowerSum", &S::stepPowerSum),
                          json::field("stepPowerN", &S::stepPowerN),
                          json::field("lap", &S::lap, std::int64_t{0}),
                          json::field("lapElapsed", &S::lapElapsed, std::int64_t{0})};
    }
    friend bool operator==(const PlayerState &, const PlayerState &) = default;
};

// The player's state with everything it has recorded.
struct PlayerSnapshot {
    PlayerState state;
    std::vector<FitSample> samples;
    std::vector<FitLap> laps;
    std::vector<Pause> pauses;

    template <class Self = PlayerSnapshot>
    static auto fields()
    {
        using S = Self;
        return std::tuple{json::field("state", &S::state), json::field("samples", &S::samples),
                          json::field("laps", &S::laps), json::field("pauses", &S::pauses)};
    }
    friend bool operator==(const PlayerSnapshot &, const PlayerSnapshot &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::PlayerState);
TALDO_COMPILED_RECORD(taldo::core::PlayerSnapshot);
