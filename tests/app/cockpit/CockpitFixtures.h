/*
 * Builds the small program steps, ride snapshot and layout that the cockpit tests start from. The
 * helpers set a few fields and leave the rest at their defaults, so a test states just what
 * matters to it.
 */
#pragma once

#include "core/program/ProgramStep.h"
#include "core/program/TrainerProgram.h"
#include "design/CockpitText.h"
#include "design/WorkoutLayout.h"
#include "session/Snapshot.h"

#include <optional>
#include <string>

namespace taldo::app::testing {

inline core::ProgramStep step(std::string kind, std::optional<double> duration = std::nullopt)
{
    core::ProgramStep s;
    s.kind = std::move(kind);
    s.duration_s = duration;
    return s;
}

// With rampTo the step climbs or falls from watts to rampTo; without it the power is steady.
inline core::ProgramStep ergStep(double duration, std::int64_t watts, std::optional<std::int64_t> rampTo = {})
{
    auto s = step("work", duration);
    s.erg_w = watts;
    s.ramp_to_w = rampTo;
    return s;
}

inline session::Snapshot running()
{
    session::Snapshot s;
    s.player.status = core::PlayerStatus::running;
    return s;
}

// The layout of the default main window.
inline design::WorkoutLayout layout() { return design::WorkoutLayout::forAvailable({1280, 800}, false); }
inline design::CockpitText cockpitText() { return layout().text; }

} // namespace taldo::app::testing
