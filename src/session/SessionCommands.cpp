/*
 * Carries out the rider's commands and the sleep and wake handling on the session's state. A
 * command checks that the session accepts it, changes the player or a setting, notes the change in
 * the overlay where there is one to note, and ends in commit(), which brings the ride state up to
 * date, offers the trainer a command and publishes a snapshot. The flags given to commit() decide
 * whether the trainer command is forced and whether it may pass the rate limit. Sleep and wake go
 * through recommit() instead, as no rider action lies behind them.
 */
#include "session/SessionCore.h"

#include <cmath>

namespace taldo::session {

namespace {

// Reduces a bump to its direction: a step of 5 counts as one increment up, and 0 changes nothing.
std::int64_t signOf(std::int64_t step) { return step > 0 ? 1 : step < 0 ? -1 : 0; }

// Floors instead of truncating, so negative times round down as well: 12,345 gives 12,000 and -1
// gives -1,000.
std::int64_t wholeSecond(std::int64_t ms)
{
    return static_cast<std::int64_t>(std::floor(static_cast<double>(ms) / 1000.0)) * 1000;
}

double tenths(double x) { return std::floor(x * 10 + 0.5) / 10; }

} // namespace

// Takes the step from the player at the moment of the call, so building the event before or after
// a player change decides which step it names.
store::OverlayEvent SessionCore::overlayEvent(std::int64_t t, std::string kind, std::optional<double> value) const
{
    return {t, std::move(kind), m_player.state().step, value};
}

// The common end of the rider's commands. `issuedAt` must come from the clock's system(), because
// the latency is taken against that clock and not against now().
void SessionCore::commit(runtime::MonotonicTime issuedAt, bool force, bool bypassRate, bool fromUI)
{
    // Compared with the last committed step, not with the step before this command. Both must be
    // read before m_committedStep is overwritten.
    const bool stepChanged = m_player.state().step != m_committedStep;
    m_committedStep = m_player.state().step;
    syncRideState();
    if (fromUI)
        m_meter->record(LatencyMeter::Stage::uiToState, m_clock->system().now() - issuedAt);
    // Entering another step forces the trainer command even when the caller did not ask for it.
    applyControl(force || stepChanged, bypassRate, issuedAt);
    if (stepChanged)
        upsertRecord();
    publish({});
}

// Starts a ready ride or resumes a paused one. A running or finished ride returns from the switch,
// so its flags and notices stay as they are and nothing is committed.
void SessionCore::start(runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    drain();
    // The player and the record get the same whole second as the start; a resume below uses the
    // unrounded time.
    const std::int64_t startTime = wholeSecond(m_clock->wallMs());
    switch (m_player.state().status) {
    case core::PlayerStatus::ready:
        m_player.start(startTime);
        m_record.startedAtMs = startTime;
        m_failover.reset();
        stepFailover(m_clock->now());
        // False when the ride is not a test, since an empty optional equals no value. A choice of
        // free control made before the start is noted here, as setTestControl() leaves it out of
        // the overlay until then.
        if (m_testControl == TestControl::free)
            overlay(overlayEvent(startTime, "control:free"));
        break;
    case core::PlayerStatus::paused:
    case core::PlayerStatus::autopaused:
        m_player.resume(m_clock->wallMs());
        break;
    case core::PlayerStatus::running:
    case core::PlayerStatus::done:
        return;
    }
    m_clockJumped = false;
    m_sleeping = false;
    // The last notice is dropped only if a trainer drop had caused the pause; otherwise it stays.
    if (m_trainerDropPaused) {
        m_trainerDropPaused = false;
        m_lastNotice.reset();
    }
    m_notices.clear();
    // Forced and past the rate limit, so the trainer is not left on its paused setting until the
    // next permitted send.
    commit(issuedAt, true, true, true);
}

void SessionCore::pause(runtime::MonotonicTime issuedAt)
{
    if (!isLive() || m_player.state().status != core::PlayerStatus::running)
        return;
    drain();
    m_player.pause(m_clock->wallMs());
    m_notices.clear();
    commit(issuedAt, true, true, true);
}

// An autopaused ride is left alone here, although start() itself would resume it.
void SessionCore::toggle(runtime::MonotonicTime issuedAt)
{
    switch (m_player.state().status) {
    case core::PlayerStatus::running:
        pause(issuedAt);
        break;
    case core::PlayerStatus::ready:
    case core::PlayerStatus::paused:
        start(issuedAt);
        break;
    case core::PlayerStatus::autopaused:
    case core::PlayerStatus::done:
        break;
    }
}

void SessionCore::skip(runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    const auto w = m_clock->wallMs();
    // Built before the player moves on, so the overlay names the step that was left: a skip from
    // step 3 to 4 is noted on step 3.
    const auto left = overlayEvent(w, "skip");
    m_notices = m_player.skip(w);
    overlay(left);
    journalNotices(w);
    commit(issuedAt, false, false, true);
}

void SessionCore::extend(runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    const auto w = m_clock->wallMs();
    m_player.extend();
    m_notices.clear();
    overlay(overlayEvent(w, "extend", m_rules.extend_s));
    commit(issuedAt, false, false, true);
}

void SessionCore::repeat(runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    const auto w = m_clock->wallMs();
    m_notices = m_player.repeat(w);
    overlay(overlayEvent(w, "repeat"));
    journalNotices(w);
    // Forced by the caller, because commit() forces by itself only when the step number differs.
    commit(issuedAt, true, false, true);
}

void SessionCore::lap(runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    const auto w = m_clock->wallMs();
    m_notices = m_player.lap(w);
    journalNotices(w);
    commit(issuedAt, false, false, true);
}

void SessionCore::bumpIntensity(std::int64_t step, runtime::MonotonicTime issuedAt)
{
    if (!isLive() || !m_player.current())
        return;
    const auto w = m_clock->wallMs();
    m_player.bumpIntensity(signOf(step));
    m_notices.clear();
    // Built after the bump, so the overlay holds the resulting intensity and not the size of the
    // change.
    overlay(overlayEvent(w, "intensity", m_player.state().intensityPct));
    commit(issuedAt, false, false, true);
}

void SessionCore::bumpWatts(std::int64_t step, runtime::MonotonicTime issuedAt)
{
    if (!isLive() || !m_player.current())
        return;
    const auto w = m_clock->wallMs();
    m_player.bumpWatts(signOf(step));
    m_notices.clear();
    overlay(overlayEvent(w, "offset", m_player.state().offsetW));
    commit(issuedAt, false, false, true);
}

void SessionCore::bumpGrade(std::int64_t step, runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    const auto w = m_clock->wallMs();
    // With a grade step of 0.5, a grade of 19.8 gives 20.3 and is held at 20. The negated
    // comparison below also sends a NaN to -10.
    const double d = static_cast<double>(signOf(step)) * m_rules.grade_step_pct + m_grade;
    // Within -10 … 20 % on a 0.1 % grid.
    m_grade = !(d >= -10) ? -10 : tenths(std::min(d, 20.0));
    m_notices.clear();
    overlay(overlayEvent(w, "grade", m_grade));
    commit(issuedAt, false, false, true);
}

void SessionCore::bumpResistance(std::int64_t step, runtime::MonotonicTime issuedAt)
{
    if (!isLive())
        return;
    const auto w = m_clock->wallMs();
    const double d = static_cast<double>(signOf(step)) * m_rules.resistance_step_pct + m_resistance;
    // std::clamp would let a NaN through, so it is turned into 0 first.
    m_resistance = std::isnan(d) ? 0 : std::clamp(d, 0.0, 100.0);
    m_notices.clear();
    overlay(overlayEvent(w, "resistance", m_resistance));
    commit(issuedAt, false, false, true);
}

void SessionCore::setMode(store::ControlMode mode, runtime::MonotonicTime issuedAt)
{
    // A test returns here whatever the mode, so m_mode and m_testControl change together in
    // setTestControl().
    if (m_testControl) {
        // A test is steered by its test control; sim and resistance do not apply.
        if (mode == store::ControlMode::erg)
            setTestControl(TestControl::erg, issuedAt);
        else if (mode == store::ControlMode::free)
            setTestControl(TestControl::free, issuedAt);
        return;
    }
    if (!isLive() || mode == m_mode)
        return;
    m_mode = mode;
    m_record.mode = mode;
    m_notices.clear();
    overlay(overlayEvent(m_clock->wallMs(), "mode:" + std::string(core::toString(mode))));
    commit(issuedAt, true, false, true);
    // Sent explicitly because commit() stores the record only on a step change, and the new mode
    // must be kept too.
    upsertRecord();
}

void SessionCore::setTestControl(TestControl control, runtime::MonotonicTime issuedAt)
{
    if (!isLive() || !m_testControl || *m_testControl == control)
        return;
    m_testControl = control;
    m_mode = control == TestControl::free ? store::ControlMode::free : store::ControlMode::erg;
    m_record.mode = m_mode;
    m_notices.clear();
    if (m_player.state().status != core::PlayerStatus::ready)
        overlay(overlayEvent(m_clock->wallMs(), "control:" + std::string(core::toString(control))));
    commit(issuedAt, true, false, true);
    upsertRecord();
}

// Only power and heart rate have a primary sensor; an empty `slot` goes back to the automatic
// choice, noted as "auto".
void SessionCore::setPrimary(Metric metric, std::optional<ble::SensorSlot> slot, runtime::MonotonicTime issuedAt)
{
    if (!isLive() || (metric != Metric::power && metric != Metric::hr))
        return;
    Primary next = m_primary;
    (metric == Metric::power ? next.power : next.hr) = slot;
    if (next == m_primary)
        return;
    m_primary = next;
    m_notices.clear();
    if (m_player.state().status != core::PlayerStatus::ready)
        overlay(overlayEvent(m_clock->wallMs(), "primary:" + std::string(core::toString(metric)) + ":" +
                                                    (slot ? slot->id() : std::string("auto"))));
    commit(issuedAt, false, false, true);
}

// Needs only a session that has not ended, and touches neither trainer nor overlay. An empty or
// non-finite value removes the manual temperature; 21.26 is kept as 21.3.
void SessionCore::setRoomTemp(std::optional<double> celsius)
{
    if (m_ended)
        return;
    if (!celsius || !std::isfinite(*celsius))
        m_roomManual.reset();
    else
        m_roomManual = tenths(*celsius);
    publish({});
}

void SessionCore::setPowerSource(PowerSource source, runtime::MonotonicTime issuedAt)
{
    if (!isLive() || source == m_powerSource)
        return;
    m_powerSource = source;
    m_notices.clear();
    overlay(overlayEvent(m_clock->wallMs(), "powerSource:" + std::string(core::toString(source))));
    commit(issuedAt, false, false, true);
}

void SessionCore::setPowerMatch(bool on, runtime::MonotonicTime issuedAt)
{
    if (!isLive() || on == m_powerMatchOn)
        return;
    m_powerMatchOn = on;
    // Switching either way drops the matching state and its output, so applyControl() adds no old
    // offset to the next command.
    m_powerMatch.clear();
    m_matchOut = MatchOut::off;
    m_notices.clear();
    overlay(overlayEvent(m_clock->wallMs(), on ? "powerMatch:on" : "powerMatch:off"));
    // Forced only once the ride has been started; before that the gate decides as usual.
    commit(issuedAt, m_player.state().status != core::PlayerStatus::ready, true, true);
}

// Does the work of commit() for changes no rider asked for: no interface latency is recorded, and
// the trainer command is forced and passes the rate limit.
void SessionCore::recommit()
{
    const auto stamp = m_clock->system().now();
    const auto before = m_committedStep;
    m_committedStep = m_player.state().step;
    syncRideState();
    applyControl(true, true, stamp);
    if (m_committedStep != before)
        upsertRecord();
    publish({});
}

void SessionCore::willSleep()
{
    if (!isLive())
        return;
    drain();
    m_sleeping = true;
    if (m_player.state().status == core::PlayerStatus::running) {
        m_player.pause(m_clock->wallMs());
        recommit();
    }
    // Queued last, and also when the ride was not running, so the flush covers what the pause has
    // just sent to the same queue.
    m_persist.send(PersistJob{PersistJob::Flush{true}});
}

// Without a sleep, only the starting point of the tick's gap check is renewed.
void SessionCore::wake(bool afterSleep)
{
    if (!isLive())
        return;
    drain();
    const std::int64_t w = m_clock->wallMs();
    if (afterSleep || m_sleeping) {
        // Still running means that the pause before the sleep did not happen. The pause is dated
        // one second after the last tick, so the time asleep does not count as ridden.
        if (m_player.state().status == core::PlayerStatus::running)
            m_player.pause(m_lastTickAt.value_or(wholeSecond(w)) + 1000);
        // The one second due between ticks is taken off: a last tick at 100,000 ms and a wake at
        // 160,000 ms give 59,000. Gaps up to 2,000 ms are not journaled.
        const std::int64_t gap = w - m_lastTickWall - 1000;
        if (gap > 2000)
            journal(store::journal::ClockJump{gap, monotonicNs()});
        // Stays set until start() clears it; a ride not yet started has no time to lose.
        if (m_player.state().status != core::PlayerStatus::ready)
            m_clockJumped = true;
        recommit();
    }
    // The next tick measures its gap from here, so the sleep is not reported twice.
    m_sleeping = false;
    m_lastTickWall = w;
    m_lastTickMono = m_clock->now();
    publish({});
}

} // namespace taldo::session
