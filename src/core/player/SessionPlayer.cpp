/*
 * Plays a ride second by second. tick() takes one reading, lets the watches judge it, moves the
 * set point, records a sample, advances the counters and then decides whether the step ends. Step
 * changes go through goTo(), which closes the lap, resets the per-step values and picks the new
 * target. Target and set point are separate: baseTarget() computes what the step asks for, and
 * updateSetpoint() glides towards it. Commands change the same state between ticks, and a restored
 * snapshot is rebuilt in the constructor.
 */
#include "core/player/SessionPlayer.h"

#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taldo::core {

namespace {

constexpr std::int64_t kSecondMs = 1000;

std::int64_t saturatingSub(std::int64_t a, std::int64_t b)
{
    // An overflow with a negative b went past the top and gives the maximum; with a positive b it
    // went past the bottom and gives the minimum.
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

// floor(x * 10^k + 0.5) / 10^k
double roundTo(double x, double scale)
{
    return roundHalfUp(x * scale) / scale;
}

} // namespace

SessionPlayer::SessionPlayer(std::vector<ProgramStep> steps, LiveRules rules, std::optional<RoadParams> road,
                             std::optional<PlayerSnapshot> restore)
    : m_steps(std::move(steps)), m_rules(rules), m_live(rules.finiteOrDefault()), m_road(road)
{
    // The rules are kept twice: m_rules as given, for rules(), and m_live with finite values, for
    // the arithmetic.
    if (m_road)
        m_vroad.emplace(*m_road);

    if (!restore) {
        m_state.stepLength = m_steps.empty() ? std::nullopt : lengthOf(m_steps.front());
    } else {
        m_state = restore->state;
        m_samples = std::move(restore->samples);
        m_laps = std::move(restore->laps);
        m_pauses = std::move(restore->pauses);
        // A stored lap of 0 means laps were not counted yet, so the number is derived: two closed
        // laps make this lap 3.
        if (m_state.lap == 0)
            m_state.lap = static_cast<std::int64_t>(m_laps.size()) + 1;
        // Samples without a speed may carry no distance, so the search runs back to the last one
        // that has it. With a road, replayRoad() then replaces m_lastDistance.
        for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it) {
            if (it->distance_m) {
                m_distance = *it->distance_m;
                m_lastDistance = it->distance_m;
                break;
            }
        }
        replayRoad();
        // The open lap begins where the last closed one ended, or at the first sample when none
        // was closed. With neither, it stays unset until start().
        if (!m_laps.empty())
            m_lapStart = m_laps.back().end;
        else if (!m_samples.empty())
            m_lapStart = m_samples.front().t;
        // A ride stored while it ran, or while the athlete had paused it, is
        // taken up paused from the second after its last sample, so the next
        // resume records the whole gap as a pause.
        const auto status = m_state.status;
        if (!m_samples.empty() &&
            (status == PlayerStatus::running || status == PlayerStatus::autopaused || status == PlayerStatus::paused)) {
            m_state.status = PlayerStatus::paused;
            m_pausedAt = saturatingAdd(m_samples.back().t, kSecondMs);
        }
    }
    // Computed last because it reads the restored step, elapsed seconds, intensity and offset.
    // m_from is still empty, so the first played second takes the target without a glide.
    m_state.target = baseTarget();
}

// ---- steps and targets ------------------------------------------------------------

bool SessionPlayer::isValidStep(std::int64_t index) const
{
    return index >= 0 && index < static_cast<std::int64_t>(m_steps.size());
}

std::optional<std::int64_t> SessionPlayer::lengthOf(const ProgramStep &step) const
{
    // A step without a duration is open: it has no length, and tick() does not end it by time.
    if (!step.duration_s)
        return std::nullopt;
    return saturatingCast(roundHalfAwayFromZero(*step.duration_s));
}

const ProgramStep *SessionPlayer::current() const
{
    return isValidStep(m_state.step) ? &m_steps[static_cast<std::size_t>(m_state.step)] : nullptr;
}

const ProgramStep *SessionPlayer::next() const
{
    const auto index = saturatingAdd<std::int64_t>(m_state.step, 1);
    return isValidStep(index) ? &m_steps[static_cast<std::size_t>(index)] : nullptr;
}

// The step's ERG watts moved along its ramp to the current second.
double SessionPlayer::rampBase(const ProgramStep &step) const
{
    // The caller must have checked erg_w, as baseTarget() does.
    const auto erg = *step.erg_w;
    if (step.ramp_to_w && step.duration_s && *step.duration_s > 0) {
        // A ramp from 100 to 200 W over 50 s stands at 120 W after 10 s. The cap at 1 holds the
        // end watts when extend() makes the step outlast its programmed duration.
        const double fraction = std::min(static_cast<double>(m_state.stepElapsed) / *step.duration_s, 1.0);
        return static_cast<double>(erg) + static_cast<double>(saturatingSub(*step.ramp_to_w, erg)) * fraction;
    }
    return static_cast<double>(erg);
}

std::optional<std::int64_t> SessionPlayer::baseTarget() const
{
    const auto *step = current();
    if (!step || step->control != Control::erg || !step->erg_w)
        return std::nullopt;
    // Intensity scales the step's watts before the offset is added: 200 W at 110 % plus 10 W gives
    // 230 W, which the spiral factor then multiplies. A negative result becomes 0.
    const double value =
        (m_state.intensityPct * rampBase(*step) / 100 + m_state.offsetW) * m_spiralFactor;
    return saturatingCast(roundHalfUp(std::max(value, 0.0)));
}

void SessionPlayer::retarget()
{
    const auto target = baseTarget();
    // An unchanged target must return early, or a command without effect would restart a glide
    // under way.
    if (target == m_state.target)
        return;
    // The glide starts where the trainer is, also in the middle of another glide.
    m_from = m_state.setpoint;
    m_sinceChange = 0;
    m_state.target = target;
}

void SessionPlayer::followRamp()
{
    const auto *step = current();
    // The target is set directly, not through retarget(), because a ramp can change it every
    // second and each change would restart the glide.
    if (step && step->ramp_to_w)
        m_state.target = baseTarget();
}

void SessionPlayer::updateSetpoint()
{
    // Counted before use, so the first second already moves. From 100 to 200 W with a 4 s
    // transition the set point reads 125, 150, 175 and then 200.
    m_sinceChange = saturatingAdd<std::int64_t>(m_sinceChange, 1);
    const auto &target = m_state.target;
    if (!target) {
        m_state.setpoint.reset();
    } else if (!m_from) {
        // With no earlier set point there is nothing to glide from, so the target applies at once.
        m_state.setpoint = target;
    } else if (m_live.erg_transition_s > static_cast<double>(m_sinceChange)) {
        const double share = static_cast<double>(m_sinceChange) / m_live.erg_transition_s;
        const double from = static_cast<double>(*m_from);
        m_state.setpoint = saturatingCast(std::floor((static_cast<double>(*target) - from) * share + from + 0.5));
    } else {
        m_state.setpoint = target;
    }
}

void SessionPlayer::goTo(std::int64_t index, std::int64_t t, LapTrigger trigger, std::vector<Notice> &notices)
{
    // Must come before the step changes, because closeLap() stamps the lap with the step that
    // current() returns.
    closeLap(t, trigger);
    m_state.step = index;
    m_state.stepElapsed = 0;
    // The watt offset belongs to one step and is dropped here, while the intensity carries over to
    // the next.
    m_state.offsetW = 0;
    m_rampLow = 0;
    m_state.stepPowerSum = 0;
    m_state.stepPowerN = 0;
    clearCadenceAlert();
    if (isValidStep(index)) {
        m_state.stepLength = lengthOf(m_steps[static_cast<std::size_t>(index)]);
        retarget();
        notices.push_back(Notice::step(index));
        return;
    }
    // Any index outside the program ends up as the step count. The status is left alone, so a
    // running ride can go on recording samples without a target until finish().
    m_state.step = static_cast<std::int64_t>(m_steps.size());
    m_state.stepLength.reset();
    m_state.target.reset();
    m_state.setpoint.reset();
    m_from.reset();
    if (m_state.spiral) {
        m_state.spiral = false;
        m_spiralFactor = 1;
        notices.push_back(Notice::spiralOff());
    }
    notices.push_back(Notice::done());
}

void SessionPlayer::closeLap(std::int64_t t, LapTrigger trigger)
{
    // A lap without length is not recorded, nor is one before start() has set its beginning. In
    // both cases the lap counters stay as they are.
    if (!m_lapStart || *m_lapStart >= t)
        return;
    const auto *step = current();
    m_laps.push_back(FitLap{*m_lapStart, t, step ? std::optional(step->index) : std::nullopt, trigger});
    m_lapStart = t;
    m_state.lap = static_cast<std::int64_t>(m_laps.size()) + 1;
    m_state.lapElapsed = 0;
}

void SessionPlayer::clearCadenceAlert()
{
    m_cadenceOut = 0;
    m_cadenceIn = 0;
    m_cadenceAlerted = false;
}

// ---- one second -----------------------------------------------------------------

std::vector<Notice> SessionPlayer::tick(std::int64_t t, const Reading &r)
{
    std::vector<Notice> notices;
    // Either signal is enough, so a ride without a cadence sensor still wakes from the auto-pause
    // on power.
    const bool moving = (r.cadence_rpm && *r.cadence_rpm > 0) || (r.power_w && *r.power_w > 0);
    switch (m_state.status) {
    case PlayerStatus::ready:
    case PlayerStatus::done:
    case PlayerStatus::paused:
        return notices;
    case PlayerStatus::autopaused:
        if (!moving)
            return notices;
        // The pause ends at the start of this second, which is then played and recorded like any
        // other.
        resume(t);
        notices.push_back(Notice::resume());
        break;
    case PlayerStatus::running:
        break;
    }

    // The second that triggers the auto-pause returns here, before a sample is added or a counter
    // moves.
    if (autoPause(t, r)) {
        notices.push_back(Notice::autopause());
        return notices;
    }
    watchSpiral(r, notices);
    watchCadenceBand(r, notices);
    updateSetpoint();
    m_samples.push_back(recordSecond(t, r));

    // Advanced together with the sample just added, which keeps elapsed equal to the number of
    // samples.
    m_state.elapsed = saturatingAdd<std::int64_t>(m_state.elapsed, 1);
    m_state.stepElapsed = saturatingAdd<std::int64_t>(m_state.stepElapsed, 1);
    m_state.lapElapsed = saturatingAdd<std::int64_t>(m_state.lapElapsed, 1);
    // Seconds without a power reading stay out of both sum and count, so they do not pull the step
    // average down; a reading of 0 W does.
    if (r.power_w) {
        m_state.stepPowerSum += static_cast<double>(*r.power_w);
        m_state.stepPowerN += 1;
    }

    // The ramp-failure rule judges the target the trainer was given this second.
    const auto commandedTarget = m_state.target;
    followRamp();

    const auto *step = current();
    // A true result finishes the second here, so the length check below cannot move the step a
    // second time.
    if (step && step->ramp_failure && watchRampFailure(t, r, commandedTarget, notices))
        return notices;
    if (!current())
        return notices;
    // stepElapsed already includes this second, so a 60 s step ends within its 60th tick and the
    // next one starts at t plus one second.
    if (m_state.stepLength && m_state.stepElapsed >= *m_state.stepLength)
        goTo(saturatingAdd<std::int64_t>(m_state.step, 1), saturatingAdd(t, kSecondMs), LapTrigger::time, notices);
    return notices;
}

FitSample SessionPlayer::recordSecond(std::int64_t t, const Reading &r)
{
    FitSample s;
    s.t = t;
    s.power_w = r.power_w;
    s.hr_bpm = r.hr_bpm;
    s.cadence_rpm = r.cadence_rpm;
    s.power_by = r.power_by;
    s.cadence_by = r.cadence_by;
    s.hr_by = r.hr_by;
    s.core_c = r.core_c;
    s.skin_c = r.skin_c;
    s.hsi = r.hsi;
    s.room_c = r.room_c;
    s.src = r.src;
    if (m_vroad) {
        m_vroad->push(r.power_w ? std::optional(static_cast<double>(*r.power_w)) : std::nullopt, r.speed_ms);
        s.speed_ms = roundTo(m_vroad->speed_ms(), 1000);
        s.distance_m = roundTo(m_vroad->distance_m(), 100);
        // The device's own speed is kept beside the road's because replayRoad() needs it as input
        // and speed_ms now holds the model's result.
        s.device_speed_ms = r.speed_ms;
        m_lastDistance = s.distance_m;
    } else if (r.speed_ms) {
        // One sample covers one second, so metres per second add directly as metres. The running
        // sum stays unrounded; only the sample's copy is rounded to centimetres.
        m_distance += *r.speed_ms;
        s.speed_ms = r.speed_ms;
        s.distance_m = roundTo(m_distance, 100);
        m_lastDistance = s.distance_m;
    }
    return s;
}

void SessionPlayer::replayRoad()
{
    if (!m_road)
        return;
    // Starts from a fresh road and pushes every sample in order, which rebuilds the model's
    // running state from the samples, since the snapshot does not hold it. Their speeds and
    // distances are rewritten on the way.
    m_vroad.emplace(*m_road);
    for (auto &s : m_samples) {
        m_vroad->push(s.power_w ? std::optional(static_cast<double>(*s.power_w)) : std::nullopt, s.device_speed_ms);
        s.speed_ms = roundTo(m_vroad->speed_ms(), 1000);
        s.distance_m = roundTo(m_vroad->distance_m(), 100);
    }
    m_lastDistance = m_samples.empty() ? std::nullopt : m_samples.back().distance_m;
}

// ---- commands ---------------------------------------------------------------------

void SessionPlayer::start(std::int64_t t)
{
    if (m_state.status != PlayerStatus::ready)
        return;
    m_state.status = PlayerStatus::running;
    m_lapStart = t;
}

void SessionPlayer::pause(std::int64_t t)
{
    // An auto-paused ride is not running, so it keeps its earlier m_pausedAt.
    if (m_state.status != PlayerStatus::running)
        return;
    m_state.status = PlayerStatus::paused;
    m_pausedAt = t;
    // Seconds stopped before the pause are kept in the ride; counting them on
    // after the resume would take them out again and start the auto-pause
    // inside the pause just recorded.
    m_stopped = 0;
    clearCadenceAlert();
}

void SessionPlayer::resume(std::int64_t t)
{
    if (m_state.status != PlayerStatus::paused && m_state.status != PlayerStatus::autopaused)
        return;
    // Start and end are stored as one pause, and the start is then cleared so that finish() cannot
    // record it again.
    if (m_pausedAt)
        m_pauses.push_back(Pause{*m_pausedAt, t});
    m_pausedAt.reset();
    m_state.status = PlayerStatus::running;
}

void SessionPlayer::finish(std::int64_t t)
{
    if (m_pausedAt) {
        m_pauses.push_back(Pause{*m_pausedAt, t});
        m_pausedAt.reset();
    }
    // The last lap ends one second after the last sample, not at t, so a pause before finishing
    // does not lengthen it.
    const auto lapEnd = m_samples.empty() ? t : saturatingAdd(m_samples.back().t, kSecondMs);
    if (m_state.status != PlayerStatus::done)
        closeLap(lapEnd, LapTrigger::session_end);
    m_state.status = PlayerStatus::done;
    m_state.target.reset();
    m_state.setpoint.reset();
}

std::vector<Notice> SessionPlayer::skip(std::int64_t t)
{
    std::vector<Notice> notices;
    if (m_state.status == PlayerStatus::done || m_steps.empty() || !current())
        return notices;
    goTo(m_state.step + 1, t, LapTrigger::manual, notices);
    return notices;
}

std::vector<Notice> SessionPlayer::lap(std::int64_t t)
{
    const auto *step = current();
    // In an open step the lap command is what moves the ride on; in a timed step it only splits
    // the lap.
    if (step && !lengthOf(*step))
        return skip(t);
    closeLap(t, LapTrigger::manual);
    return {};
}

std::vector<Notice> SessionPlayer::repeat(std::int64_t t)
{
    std::vector<Notice> notices;
    // Going to the same index reloads the programmed length, so seconds added by extend() are lost
    // and the step starts at zero.
    if (current())
        goTo(m_state.step, t, LapTrigger::manual, notices);
    return notices;
}

void SessionPlayer::extend()
{
    // Only whole seconds are added: 30.9 adds 30. Open steps have no length to extend.
    if (m_state.stepLength)
        m_state.stepLength = saturatingAdd(*m_state.stepLength, saturatingCast(std::trunc(m_live.extend_s)));
}

void SessionPlayer::bumpIntensity(std::int64_t presses)
{
    const double pct = m_state.intensityPct + static_cast<double>(presses) * m_live.intensity_step_pct;
    // Held between 50 and 150 %: two presses of 5 from 145 would give 155 and stop at 150.
    m_state.intensityPct = std::min(std::max(pct, 50.0), 150.0);
    retarget();
}

void SessionPlayer::bumpWatts(std::int64_t presses)
{
    m_state.offsetW += static_cast<double>(presses) * m_live.target_step_w;
    retarget();
}

// ---- views ------------------------------------------------------------------------

std::optional<std::int64_t> SessionPlayer::remaining() const
{
    if (!m_state.stepLength)
        return std::nullopt;
    // Never below zero, even when the elapsed seconds have passed the length.
    return std::max<std::int64_t>(saturatingSub(*m_state.stepLength, m_state.stepElapsed), 0);
}

std::optional<double> SessionPlayer::roadSpeed_ms() const
{
    // Before the first pushed second the road has no speed to show, so the result is absent.
    if (!m_vroad || m_vroad->deviceSeconds() + m_vroad->virtualSeconds() == 0)
        return std::nullopt;
    return m_vroad->speed_ms();
}

std::optional<RoadSource> SessionPlayer::roadSource() const
{
    return m_vroad ? m_vroad->source() : std::nullopt;
}

bool SessionPlayer::distanceEstimated() const
{
    if (!m_vroad)
        return false;
    // One modelled second is enough to make the whole distance an estimate, and so is having no
    // device second yet.
    return m_vroad->virtualSeconds() > 0 || m_vroad->deviceSeconds() == 0;
}

std::optional<double> SessionPlayer::stepAvgW() const
{
    if (m_state.stepPowerN == 0)
        return std::nullopt;
    return m_state.stepPowerSum / static_cast<double>(m_state.stepPowerN);
}

PlayerSnapshot SessionPlayer::snapshot() const
{
    // Copies the recorded data only; glide progress and the watch counters are not part of it and
    // start afresh after a restore.
    return PlayerSnapshot{m_state, m_samples, m_laps, m_pauses};
}

} // namespace taldo::core
