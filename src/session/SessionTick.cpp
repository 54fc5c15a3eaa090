/*
 * Runs one tick of a live ride. Telemetry is drained first, the wall clock is checked against the
 * monotonic one, a reading is taken, and the player advances by at most one call per wall-clock
 * second. The results then go out in a fixed order: notices to the journal, status to the ride
 * state, control, samples to persistence, and last the publication. journalNotices and
 * syncRideState read what the player's tick left behind, so they must run after it.
 */
#include "session/SessionCore.h"

#include <cmath>
#include <cstdlib>

namespace taldo::session {

namespace {

// Yields only the three states that syncRideState lets through, so a ride that has moved on to
// another state is not pulled back by the player's status.
store::RideState rideStateOf(core::PlayerStatus status)
{
    switch (status) {
    case core::PlayerStatus::ready:
        return store::RideState::ready;
    case core::PlayerStatus::running:
        return store::RideState::running;
    default:
        // A finished workout stays paused until the ride is finished.
        return store::RideState::paused;
    }
}

std::string noticeText(const core::Notice &notice)
{
    using K = core::Notice::Kind;
    switch (notice.kind) {
    case K::step:
        return "step:" + std::to_string(notice.index);
    case K::rampFailed:
        return "ramp_failed:" + std::to_string(notice.index);
    case K::cadenceLow:
        return "cadence_low";
    case K::cadenceHigh:
        return "cadence_high";
    case K::spiralOn:
        return "spiral_on";
    case K::spiralOff:
        return "spiral_off";
    case K::autopause:
        return "autopause";
    case K::resume:
        return "resume";
    case K::trainerLost:
        return "trainer_lost";
    case K::cadenceBack:
        return "cadence_back";
    case K::done:
        return "done";
    }
    return "done";
}

std::optional<double> asDouble(std::optional<std::int64_t> value)
{
    // A missing value stays missing: turned into 0 it would pass for a real measurement.
    if (!value)
        return std::nullopt;
    return static_cast<double>(*value);
}

} // namespace

void SessionCore::tick()
{
    if (!isLive())
        return;
    const std::int64_t w = m_clock->wallMs();
    const runtime::MonotonicTime now = m_clock->now();
    // Rounds down to the whole second: 12345 ms gives 12000, and the 345 ms left over is recorded
    // as jitter.
    const auto second = static_cast<std::int64_t>(std::floor(static_cast<double>(w) / 1000.0)) * 1000;
    m_meter->record(LatencyMeter::Stage::tickJitter, std::chrono::milliseconds(w - second));
    const auto telemetry = drain();

    // The wall clock jumped (set, slewed hard, or the machine stalled) when
    // its gap is negative, too long, or disagrees with the monotonic clock.
    const std::int64_t gap = w - m_lastTickWall;
    const std::int64_t monotonicGap = SessionClock::milliseconds(now - m_lastTickMono);
    m_lastTickWall = w;
    m_lastTickMono = now;
    if (gap < 0 || gap >= 3001 || std::llabs(gap - monotonicGap) > 2000) {
        // The normal second between ticks is taken off, so a gap of 5000 ms is journaled as a jump
        // of 4000.
        journal(store::journal::ClockJump{gap - 1000, monotonicNs()});
        if (m_player.state().status == core::PlayerStatus::running) {
            // Dated one second after the last one played, so the pause does not land on the far
            // side of the jump.
            m_player.pause(m_lastTickAt.value_or(second) + 1000);
            m_clockJumped = true;
        }
    }

    // Both are read before the drop policy and the player's tick, so a change made by either shows
    // in the comparisons below.
    const auto stepBefore = m_committedStep;
    const auto statusBefore = m_player.state().status;
    const auto dropNotices = applyDropPolicy();
    m_failoverView = noteSwitches(stepFailover(now), second);
    const core::Reading reading = read(now);

    std::vector<core::Notice> playerNotices;
    // A second is played once: ticks at 12050 and 12990 both give 12000, and the later one skips
    // the player. The same test holds the player still after the clock is set back, until it
    // passes the last second played.
    if (!m_lastTickAt || *m_lastTickAt < second) {
        const auto samples = m_player.samples().size();
        // The spiral protection judges the athlete against a target only
        // while the trainer holds it.
        m_player.setTargetHeld(trainerConfirmed());
        playerNotices = m_player.tick(second, reading);
        m_lastTickAt = second;
        if (m_player.samples().size() > samples)
            recorded(reading);
    }
    m_power3s = m_power3.push(asDouble(reading.power_w));
    readChannels(now);
    m_matchOut = stepMatch(reading);
    m_notices = dropNotices;
    m_notices.insert(m_notices.end(), playerNotices.begin(), playerNotices.end());
    journalNotices(second);
    m_committedStep = m_player.state().step;
    syncRideState();

    const bool statusChanged = m_player.state().status != statusBefore;
    const bool force = m_forceControl || m_player.state().step != stepBefore || statusChanged;
    // Cleared before applyControl runs, so a request raised during that call is kept for the next
    // tick.
    m_forceControl = false;
    applyControl(force, statusChanged, m_clock->system().now());

    if (m_bridge.persistSamples(m_player.samples(), false))
        upsertRecord();
    m_persist.send(PersistJob{PersistJob::Flush{false}});
    publish(telemetry);
}

void SessionCore::syncRideState()
{
    if (m_rideState != store::RideState::ready && m_rideState != store::RideState::running &&
        m_rideState != store::RideState::paused)
        return;
    const auto state = rideStateOf(m_player.state().status);
    if (state != m_rideState)
        transition(state, true);
}

void SessionCore::transition(store::RideState to, bool upsert)
{
    const auto from = m_rideState;
    m_rideState = to;
    m_record.state = to;
    // The journal forces transition lines to disk; the record follows it.
    journal(store::journal::Transition{from, to, monotonicNs(), m_clock->wallMs()});
    if (upsert)
        upsertRecord();
}

void SessionCore::journalNotices(std::int64_t ms)
{
    // Grows by the number of notices, not by one per tick: 5 with two new notices becomes 7.
    m_noticeSeq += m_notices.size();
    for (const auto &notice : m_notices)
        journal(store::journal::Notice{noticeText(notice), ms});
}

void SessionCore::overlay(store::OverlayEvent event)
{
    // The record takes its copy first; the event is moved away into the journal on the next line.
    m_record.overlay.push_back(event);
    journal(store::journal::Overlay{std::move(event)});
}

void SessionCore::recorded(const core::Reading &reading)
{
    const auto power = asDouble(reading.power_w);
    if (m_wbal)
        m_wbalValue = m_wbal->push(power);
    if (m_qv7) {
        m_qv7->step(power, 1);
        // Until a rate is available, m_fuel keeps its previous value.
        if (const auto rate = m_qv7->rate30s())
            m_fuel = Fuel{rate->fat_g_h, rate->cho_g_h, m_qv7->fat_g(), m_qv7->cho_g()};
    }
}

} // namespace taldo::session
