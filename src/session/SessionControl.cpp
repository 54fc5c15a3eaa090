#include "session/SessionCore.h"

#include "runtime/Errors.h"
#include "runtime/Tasks.h"
#include "session/CommandQueue.h"
#include "session/ControlArbiter.h"

namespace taldo::session {

bool SessionCore::rampStep() const
{
    const auto *step = m_player.current();
    return step && step->ramp_to_w.has_value();
}

void SessionCore::applyControl(bool force, bool bypassRate, runtime::MonotonicTime issuedAt)
{
    const auto &state = m_player.state();
    ControlInput input;
    input.mode = m_mode;
    if (const auto *step = m_player.current())
        input.step = *step;
    input.status = state.status;
    input.setpoint = state.setpoint;
    input.target = state.target;
    input.grade = m_grade;
    input.resistance = m_resistance;
    input.simCrr = m_rules.sim_crr;
    input.simCw = m_rules.sim_cw;
    input.maxEffort = m_maxEffort;
    input.isMaxEffortStep = m_maxEffortSteps.contains(state.step);
    input.pausePolicy = m_pausePolicy;
    input.force = force;
    input.matchOffsetW = m_matchOut.state == MatchState::settling || m_matchOut.state == MatchState::tracking
                             ? m_matchOut.offsetW
                             : 0;
    const auto now = m_clock->now();
    const bool ramp = rampStep();
    if (const auto command = m_gate.offer(ControlArbiter::decide(input), force, ramp, bypassRate, now))
        send(*command, issuedAt);
    else if (const auto due = m_gate.due(ramp, now))
        send(*due, issuedAt);
    scheduleDeferred(ramp);
}

void SessionCore::send(const ble::TrainerCommand &command, runtime::MonotonicTime issuedAt)
{
    if (m_retriedCommand && *m_retriedCommand != command)
        m_retriedCommand.reset();
    journal(store::journal::Command{describe(command), monotonicNs()});
    m_commands->push(CommandJob{CommandJob::Send{command, issuedAt}});
}

void SessionCore::scheduleDeferred(bool ramp)
{
    if (m_deferred)
        return;
    const auto next = m_gate.nextAllowed(ramp);
    if (!next)
        return;
    const auto wait = std::max(runtime::Duration::zero(), *next - m_clock->now());
    m_deferred.emplace();
    runtime::detach(
        [weak = weak_from_this(), clock = m_clock, wait, stop = m_deferred->get_token()]() -> QCoro::Task<> {
            try {
                co_await clock->system().sleep(wait, stop);
            } catch (const runtime::CancelledError &) {
                // Looked at below: a session that ended sends nothing.
            }
            if (auto self = weak.lock())
                self->sendDeferred();
        },
        "deferred trainer command", runtime::lcSession);
}

void SessionCore::sendDeferred()
{
    m_deferred.reset();
    if (!isLive())
        return;
    if (const auto command = m_gate.due(rampStep(), m_clock->now())) {
        send(*command, m_clock->system().now());
        publish({});
    }
}

void SessionCore::commandFinished(const ble::TrainerCommand &command,
                                  std::optional<core::blecodec::ControlResult> result)
{
    using core::blecodec::ControlResult;
    if (result == ControlResult::success) {
        m_lastAccepted = command;
        m_inForce = command;
        if (m_retriedCommand == command)
            m_retriedCommand.reset();
        publish({});
        return;
    }
    // A trainer that refuses control holds nothing of ours any more.
    const bool refused = result == ControlResult::notPermitted && m_inForce;
    if (refused)
        m_inForce.reset();
    // A failed command is not a sent one: while it is still the one the
    // decision asks for, the next application sends it again. While a
    // connected trainer answers (its control point turns silence into a
    // failure too) that goes on until it is accepted, one attempt in flight
    // at a time: the control point's own time-outs and the gate's rate bound
    // the pace. When nothing could take it (no trainer, or none with a
    // control point) it is tried once more, and a connection forces the next.
    const bool answered = result.has_value() && trainerConnected();
    if (m_gate.lastSent && *m_gate.lastSent == command && (m_retriedCommand != command || answered)) {
        m_retriedCommand = command;
        m_gate.lastSent.reset();
    }
    if (refused)
        publish({});
}

std::optional<ble::TrainerCommand> SessionCore::wantedCommand() const
{
    return m_gate.lastSent ? m_gate.lastSent : m_retriedCommand;
}

bool SessionCore::trainerConfirmed() const
{
    return m_inForce && wantedCommand() == m_inForce;
}

bool SessionCore::trainerConnected() const
{
    const auto it = m_sensors.find(ble::SensorSlot::trainer);
    return it != m_sensors.end() && it->second.status == ble::DeviceStatus::connected;
}

bool SessionCore::powerMatchAvailable() const
{
    const auto it = m_sensors.find(ble::SensorSlot::trainer);
    return it != m_sensors.end() && it->second.controllable == true && it->second.status == ble::DeviceStatus::connected &&
           meterSlot().has_value();
}

MatchOut SessionCore::stepMatch(const core::Reading &reading)
{
    const auto &state = m_player.state();
    const auto *step = m_player.current();
    const bool active = m_powerMatchOn && powerMatchAvailable() && m_mode == store::ControlMode::erg && step &&
                        step->control == core::Control::erg && state.status == core::PlayerStatus::running &&
                        !m_maxEffortSteps.contains(state.step);
    const auto target = state.setpoint ? state.setpoint : state.target;
    std::optional<double> meter;
    if (const auto slot = meterSlot(); slot && reading.power_by) {
        if (const auto it = reading.power_by->find(slot->id()); it != reading.power_by->end() && it->second)
            meter = static_cast<double>(*it->second);
    }
    return m_powerMatch.step(target, meter, active);
}

} // namespace taldo::session
