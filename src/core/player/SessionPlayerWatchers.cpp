// The four watchers that run inside every played second: auto-pause, the
// spiral protection, cadence alerts and the ramp-failure rule.

#include "core/player/CadenceBand.h"
#include "core/player/SessionPlayer.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"

#include <algorithm>
#include <cmath>

namespace taldo::core {

namespace {

// Rounds halves away from zero, so 84.5 becomes 85. An absent bound stays absent, which lets the
// notice describe a band open on one side.
std::optional<std::int64_t> wholeRpm(std::optional<double> bound)
{
    if (!bound)
        return std::nullopt;
    return saturatingCast(roundHalfAwayFromZero(*bound));
}

} // namespace

bool SessionPlayer::autoPause(std::int64_t t, const Reading &r)
{
    // Missing cadence counts as stopped, but missing power does not: a second without a power
    // reading restarts the count.
    const bool stopped = (!r.cadence_rpm || *r.cadence_rpm == 0) && r.power_w && *r.power_w == 0;
    m_stopped = stopped ? saturatingAdd<std::int64_t>(m_stopped, 1) : 0;
    // Below one second auto-pause is off: a zero threshold would pause the
    // ride every second and keep only its first second.
    if (!(m_live.autopause_s >= 1))
        return false;
    // Fractions are dropped, so 2.9 pauses after 2 stopped seconds.
    const auto u = saturatingCast(std::trunc(m_live.autopause_s));
    if (m_stopped < u || m_state.elapsed <= 0)
        return false;

    m_state.status = PlayerStatus::autopaused;
    // The pause starts with the first stopped second, whose samples go.
    m_pausedAt = saturatingAdd(t, -saturatingMul<std::int64_t>(u - 1, 1000));
    // With autopause_s at 5, the fifth stopped second sets the pause 4000 ms before t and takes
    // back the 4 samples before it. Step and lap clocks stop at 0 because the stopped run may have
    // begun before the current step or lap did.
    for (std::int64_t i = 0; i < u - 1 && !m_samples.empty(); ++i) {
        m_samples.pop_back();
        m_state.elapsed -= 1;
        m_state.stepElapsed = std::max<std::int64_t>(m_state.stepElapsed - 1, 0);
        m_state.lapElapsed = std::max<std::int64_t>(m_state.lapElapsed - 1, 0);
    }
    replayRoad();
    m_stopped = 0;
    clearCadenceAlert();
    return true;
}

void SessionPlayer::watchSpiral(const Reading &r, std::vector<Notice> &notices)
{
    const auto *step = current();
    // Without a held, non-zero ERG target there is nothing to protect, so the counts restart. An
    // active spiral and its factor are left as they are.
    if (!m_targetHeld || !step || step->control != Control::erg || step->ramp_failure || !step->erg_w ||
        *step->erg_w == 0) {
        m_lowCadence = 0;
        m_lowPower = 0;
        m_goodCadence = 0;
        return;
    }
    const bool watched = m_watchCadence && r.cadence_rpm.has_value();
    const double cadence = watched ? static_cast<double>(*r.cadence_rpm) : 0.0;
    m_lowCadence = watched && cadence < m_live.spiral_cadence_rpm ? m_lowCadence + 1 : 0;

    // This is the target before the spiral cut. At 200 W with a drop of 0.2, power is low under
    // 160 W; a rider holding the cut target of 170 W therefore counts as recovering.
    const double unprotected = m_state.intensityPct * rampBase(*step) / 100 + m_state.offsetW;
    const bool powerLow =
        r.power_w && (1 - m_live.spiral_power_drop) * unprotected > static_cast<double>(*r.power_w);
    m_lowPower = powerLow ? m_lowPower + 1 : 0;

    if (!m_state.spiral) {
        // Either run of consecutive seconds is enough, so power alone can trigger the protection
        // when there is no cadence to watch.
        if (static_cast<double>(m_lowCadence) >= m_live.spiral_cadence_s ||
            static_cast<double>(m_lowPower) >= m_live.spiral_power_s) {
            m_state.spiral = true;
            m_spiralFactor = 1 - m_live.spiral_cut;
            m_goodCadence = 0;
            retarget();
            notices.push_back(Notice::spiralOn());
        }
        return;
    }
    // Watched cadence alone decides recovery. Without it, power must be present and not low.
    const bool good = watched ? cadence >= m_live.spiral_cadence_rpm : (r.power_w && !powerLow);
    m_goodCadence = good ? m_goodCadence + 1 : 0;
    // The count is not reset on reaching the limit, so each further good second raises the factor
    // again. A cut of 0.15 over 10 s adds 0.015 a second, from 0.85 back to 1 in about ten steps.
    // A bad second keeps the factor reached but demands a new full run.
    if (static_cast<double>(m_goodCadence) >= m_live.spiral_cadence_s) {
        m_spiralFactor = std::min(m_spiralFactor + m_live.spiral_cut / m_live.spiral_recover_s, 1.0);
        retarget();
        if (m_spiralFactor >= 1) {
            m_state.spiral = false;
            notices.push_back(Notice::spiralOff());
        }
    }
}

void SessionPlayer::watchCadenceBand(const Reading &r, std::vector<Notice> &notices)
{
    const auto *step = current();
    // A second without cadence leaves the alert counters untouched.
    if (!step || (!step->cadence_lo && !step->cadence_hi) || !r.cadence_rpm)
        return;
    const auto band = cadenceBandOf(r.cadence_rpm, step->cadence_lo, step->cadence_hi, cadenceTolerance_rpm);
    if (band == CadenceBand::low || band == CadenceBand::high) {
        m_cadenceIn = 0;
        m_cadenceOut += 1;
        // The first alert comes on exactly the second where past is 0, then one every
        // cadenceRepeat_s. Swinging from low to high does not restart the count, and the notice
        // names the side of the current second.
        const auto past = m_cadenceOut - cadenceAlertAfter_s;
        if (past == 0 || (past > 0 && past % cadenceRepeat_s == 0)) {
            m_cadenceAlerted = true;
            const auto lo = wholeRpm(step->cadence_lo);
            const auto hi = wholeRpm(step->cadence_hi);
            notices.push_back(band == CadenceBand::low ? Notice::cadenceLow(lo, hi) : Notice::cadenceHigh(lo, hi));
        }
        return;
    }
    // One second back ends the run outside, but the alert stays raised until cadenceBackAfter_s
    // seconds inside, uninterrupted by one outside.
    m_cadenceOut = 0;
    if (m_cadenceAlerted) {
        m_cadenceIn += 1;
        if (m_cadenceIn >= cadenceBackAfter_s) {
            m_cadenceAlerted = false;
            m_cadenceIn = 0;
            notices.push_back(Notice::cadenceBack());
        }
    }
}

bool SessionPlayer::watchRampFailure(std::int64_t t, const Reading &r, std::optional<std::int64_t> target,
                                     std::vector<Notice> &notices)
{
    // A second without power keeps the count, while power without a target clears it. With a
    // target of 300 W and a drop of 0.3, readings under 210 W count.
    if (r.power_w) {
        if (!target)
            m_rampLow = 0;
        else if ((1 - m_live.ramp_fail_power_drop) * static_cast<double>(*target) > static_cast<double>(*r.power_w))
            m_rampLow += 1;
        else
            m_rampLow = 0;
    }
    if (static_cast<double>(m_rampLow) < m_live.ramp_fail_s)
        return false;
    // Takes the index of the failed step, so it has to come before goTo().
    notices.push_back(Notice::rampFailed(m_state.step));
    auto nextIndex = m_state.step + 1;
    // Skips the adjoining ramp-failure steps, so one failure ends the whole ramp. The index may
    // end up one past the last step.
    while (isValidStep(nextIndex) && m_steps[static_cast<std::size_t>(nextIndex)].ramp_failure)
        ++nextIndex;
    goTo(nextIndex, saturatingAdd<std::int64_t>(t, 1000), LapTrigger::manual, notices);
    return true;
}

} // namespace taldo::core
