#pragma once

#include "core/program/ProgramStep.h"

#include <cstdint>
#include <utility>

namespace taldo::app {

// The ride host's countdown over the cockpit: seconds left before the next
// step (and that step), the step just entered, or the workout's steps over
// while the ride goes on. A plain input of the cockpit.
struct Countdown {
    enum class Kind { number, entered, extra };
    Kind kind = Kind::extra;
    std::int64_t seconds = 0;  // number only
    core::ProgramStep step;    // the next step (number) or the one entered

    static Countdown number(std::int64_t seconds, core::ProgramStep next) { return {Kind::number, seconds, std::move(next)}; }
    static Countdown entered(core::ProgramStep step) { return {Kind::entered, 0, std::move(step)}; }
    static Countdown extra() { return {}; }

    friend bool operator==(const Countdown &, const Countdown &) = default;
};

} // namespace taldo::app
