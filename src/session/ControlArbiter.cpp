/*
 * Turns one snapshot of the ride into at most one trainer command, and picks out the steps to ride
 * as maximal efforts. The rules run by precedence: a halted ride first, then a maximal step, then
 * the chosen mode, with ERG power last. An empty result means that nothing is to be sent. No state
 * is kept between calls.
 */
#include "session/ControlArbiter.h"

#include "core/support/Rounding.h"

#include <cmath>
#include <limits>

namespace taldo::session {

using ble::TrainerCommand;
using core::PlayerStatus;
using store::ControlMode;

namespace {

TrainerCommand simulation(const ControlInput &in, double grade)
{
    return TrainerCommand::setSimulation({.wind_ms = 0, .grade_pct = grade, .crr = in.simCrr, .cw = in.simCw});
}

std::optional<TrainerCommand> flatWhenForced(const ControlInput &in)
{
    if (!in.force)
        return std::nullopt;
    return simulation(in, 0);
}

} // namespace

std::optional<TrainerCommand> ControlArbiter::decide(const ControlInput &in)
{
    // Comes before every other rule, so neither the mode nor `force` gets past the pause policy.
    if (in.status == PlayerStatus::paused || in.status == PlayerStatus::autopaused || in.status == PlayerStatus::done) {
        if (std::holds_alternative<PausePolicy::Stop>(in.pausePolicy.value))
            return TrainerCommand::stop();
        // Safe power is withheld on a max-effort step, which then gets the empty result below.
        if (const auto *safe = std::get_if<PausePolicy::SafePower>(&in.pausePolicy.value); safe && !in.isMaxEffortStep)
            return TrainerCommand::setPower(safe->watts);
        return std::nullopt;
    }

    if (in.isMaxEffortStep) {
        switch (in.maxEffort.mode) {
        case ControlMode::erg:
        // The configured value is a level or a grade, not watts, so ERG drives the resistance
        // here.
        case ControlMode::resistance: return TrainerCommand::setResistance(in.maxEffort.value);
        case ControlMode::sim: return simulation(in, in.maxEffort.value);
        case ControlMode::free: return flatWhenForced(in);
        }
    }

    switch (in.mode) {
    case ControlMode::resistance: return TrainerCommand::setResistance(in.resistance);
    case ControlMode::sim: return simulation(in, in.grade);
    case ControlMode::free: return flatWhenForced(in);
    case ControlMode::erg: break;
    }

    if (!in.step || in.step->control == core::Control::free)
        return simulation(in, in.grade);
    // Tests presence, not size: a set-point of 0 W still wins over the target.
    const auto watts = in.setpoint ? in.setpoint : in.target;
    if (!watts)
        return std::nullopt;
    if (in.status != PlayerStatus::running && !in.force)
        return std::nullopt;
    // A set-point of 200 W with an offset of -15 W sends 185 W; the sum clamps instead of
    // overflowing.
    return TrainerCommand::setPower(core::saturatingAdd(*watts, in.matchOffsetW));
}

std::set<std::int64_t> ControlArbiter::maxEffortSteps(const core::TrainerProgram &program, bool isMetabolicVisit)
{
    std::optional<std::size_t> lastWork;
    for (std::size_t i = program.steps.size(); i-- > 0;) {
        if (program.steps[i].kind == "work") {
            lastWork = i;
            break;
        }
    }
    std::set<std::int64_t> out;
    // Without any work step `lastWork` is empty and equals no index.
    for (std::size_t i = 0; i < program.steps.size(); ++i)
        if (isMaxEffortStep(program.steps[i], program.ftp_used_w, isMetabolicVisit, lastWork == i))
            out.insert(static_cast<std::int64_t>(i));
    return out;
}

bool ControlArbiter::isMaxEffortStep(const core::ProgramStep &step, std::optional<double> ftpUsedW,
                                     bool isMetabolicVisit, bool isLastWorkStep)
{
    if (step.all_out)
        return true;
    if (isMetabolicVisit && isLastWorkStep)
        return true;
    // Without a usable FTP no bound is "twice the FTP": an FTP of 0 would
    // otherwise make every step of the ride a max effort.
    const bool ftpUsable = ftpUsedW && std::isfinite(*ftpUsedW) && *ftpUsedW > 0;
    const double limit = ftpUsable ? 2 * *ftpUsedW : std::numeric_limits<double>::infinity();
    // An FTP of 250 W gives a limit of 500 W, and 500 W itself counts. A missing high bound reads
    // as 0, which is below any limit.
    if (step.target_hi_w.value_or(0) >= limit)
        return true;
    return step.control == core::Control::free && (step.target_hi_w || step.target_lo_w);
}

} // namespace taldo::session
